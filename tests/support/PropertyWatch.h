#pragma once

#include <QObject>
#include <QSignalSpy>
#include <QVariant>
#include <memory>
#include <string>
#include <vector>

namespace orlet::test {

// Watches every property of an object that has a notify signal. Each step tells which
// properties changed value since the last step, and every fault of the notification: a value
// that changed without its signal, or a signal that fired while nothing it announces changed.
class PropertyWatch {
public:
    struct Step {
        std::vector<std::string> changed; ///< property names, sorted
        std::vector<std::string> faults;
    };

    explicit PropertyWatch(QObject& object);
    ~PropertyWatch();
    PropertyWatch(const PropertyWatch&) = delete;
    PropertyWatch& operator=(const PropertyWatch&) = delete;

    // What happened since the last step (or the watch's start); the next step starts now.
    Step step();

private:
    struct Watched {
        std::string name;
        int property = 0;
        int signal = 0; ///< index into spies_
        QVariant value;
    };

    QObject& object_;
    std::vector<Watched> watched_;
    std::vector<std::string> signalNames_;
    std::vector<std::unique_ptr<QSignalSpy>> spies_;
};

} // namespace orlet::test
