#pragma once

#include <QMetaEnum>
#include <cctype>
#include <string>
#include <vector>

namespace orlet::test {

// The key QML spells a value of a registered enumeration with; "" for a value without one.
template <typename E> std::string qmlKey(E value) {
    const char* key = QMetaEnum::fromType<E>().valueToKey(static_cast<int>(value));
    return key == nullptr ? std::string() : std::string(key);
}

// The keys QML cannot read: those not starting with a capital letter.
template <typename E> std::vector<std::string> lowerCaseKeys() {
    const QMetaEnum meta = QMetaEnum::fromType<E>();
    std::vector<std::string> keys;
    for (int index = 0; index < meta.keyCount(); ++index) {
        const std::string key = meta.key(index);
        if (key.empty() || !std::isupper(static_cast<unsigned char>(key.front()))) {
            keys.push_back(key);
        }
    }
    return keys;
}

} // namespace orlet::test
