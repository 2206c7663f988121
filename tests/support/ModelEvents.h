#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QObject>
#include <string>
#include <vector>

namespace orlet::test {

// What a list model tells its views, as text: "insert 0-1", "remove 2-2", "change 1-1",
// "reset", "move 0-0 to 3". Qt's model tester checks the model's consistency on every change
// and aborts the test with its reason when it breaks.
class ModelEvents {
public:
    explicit ModelEvents(QAbstractItemModel& model);

    // The events since the last take, oldest first.
    std::vector<std::string> take();

private:
    QObject context_;
    QAbstractItemModelTester tester_;
    std::vector<std::string> events_;
};

} // namespace orlet::test
