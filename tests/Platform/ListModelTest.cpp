/*
 * Tests listEdits, which turns an old key sequence into a new one as a list of remove and insert
 * edits, or returns nothing when only a reset will do. It also tests ListModel::replaceRows
 * through PairModel, checking the view notifications recorded by test::ModelEvents and how often
 * countChanged fires. Keys are single letters.
 */
#include "Platform/ListModel.h"

#include "ModelEvents.h"
#include "TestNames.h"

#include <gtest/gtest.h>

namespace orlet {
namespace {

using Kind = ListEdit::Kind;

// Each character becomes one key, so "abc" gives a, b, c and "" gives no keys.
std::vector<QString> keys(const char* letters) {
    std::vector<QString> result;
    for (const char* c = letters; *c != '\0'; ++c) {
        result.push_back(QString(QChar::fromLatin1(*c)));
    }
    return result;
}

struct EditCase {
    const char* sentence;
    const char* before;
    const char* after;
    // Empty when the change needs a model reset rather than edits.
    std::optional<std::vector<ListEdit>> edits;
};

class ListEditsTest : public testing::TestWithParam<EditCase> {};

TEST_P(ListEditsTest, TurnTheOldRowsIntoTheNew) {
    const EditCase& c = GetParam();
    EXPECT_EQ(listEdits(keys(c.before), keys(c.after)), c.edits);
}

// Removes come first and run from the back, so earlier indexes stay valid: "abcde" to "bd" removes
// 4, then 2, then 0. Insert positions count in the new list: "ac" to "abcd" inserts at 1, then at
// 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListEditsTest,
    testing::Values(EditCase{"equal lists need nothing", "abc", "abc", std::vector<ListEdit>{}},
                    EditCase{"a row added at the end is one insert", "ab", "abc",
                             std::vector<ListEdit>{{Kind::insert, 2, 1}}},
                    EditCase{"a row added at the front is one insert", "ab", "xab",
                             std::vector<ListEdit>{{Kind::insert, 0, 1}}},
                    EditCase{"rows into an empty list are one insert", "", "abc",
                             std::vector<ListEdit>{{Kind::insert, 0, 3}}},
                    EditCase{"a row from the middle is one remove", "abc", "ac",
                             std::vector<ListEdit>{{Kind::remove, 1, 1}}},
                    EditCase{"scattered removes run from the back", "abcde", "bd",
                             std::vector<ListEdit>{
                                 {Kind::remove, 4, 1}, {Kind::remove, 2, 1}, {Kind::remove, 0, 1}}},
                    EditCase{"a full history drops the oldest and adds the newest", "abcd", "bcde",
                             std::vector<ListEdit>{{Kind::remove, 0, 1}, {Kind::insert, 3, 1}}},
                    EditCase{"a newest-first list adds on top and drops the last", "abcd", "xabc",
                             std::vector<ListEdit>{{Kind::remove, 3, 1}, {Kind::insert, 0, 1}}},
                    EditCase{"a restarted row goes and comes back at the end", "abc", "acb",
                             std::nullopt},
                    EditCase{"kept rows in another order need a reset", "abc", "cba", std::nullopt},
                    EditCase{"a key twice needs a reset", "ab", "aab", std::nullopt},
                    EditCase{"everything replaced is a remove and an insert", "ab", "xyz",
                             std::vector<ListEdit>{{Kind::remove, 0, 2}, {Kind::insert, 0, 3}}},
                    EditCase{"inserts between kept rows land in order", "ac", "abcd",
                             std::vector<ListEdit>{{Kind::insert, 1, 1}, {Kind::insert, 3, 1}}}),
    test::SentenceName{});

// A model of (key, value) rows, as the services' models are built.
class PairModel : public ListModel {
public:
    struct Row {
        QString key;
        int value = 0;
        bool operator==(const Row&) const = default;
    };

    int rowCount(const QModelIndex& parent = {}) const override {
        // A flat list: rows exist only under the invalid root parent.
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Invalid or out-of-range indexes and roles other than DisplayRole give an empty QVariant.
        if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::DisplayRole) {
            return {};
        }
        const Row& row = rows_[static_cast<std::size_t>(index.row())];
        // Joins key and value, e.g. "b3", so the test can see value changes on kept rows.
        return row.key + QString::number(row.value);
    }
    void set(std::vector<Row> rows) {
        // The lambda gives each row's identity. Rows with the same key but a different value are
        // reported as changes, not as removes and inserts.
        replaceRows(rows_, std::move(rows), [](const Row& row) { return row.key; });
    }

private:
    std::vector<Row> rows_;
};

struct ReplaceCase {
    const char* sentence;
    std::vector<PairModel::Row> before;
    std::vector<PairModel::Row> after;
    std::vector<std::string> events;
    int countSignals;
};

class ListModelReplace : public testing::TestWithParam<ReplaceCase> {};

TEST_P(ListModelReplace, TellsViewsWhatHappened) {
    const ReplaceCase& c = GetParam();
    PairModel model;
    // The first fill happens before events are recorded, so only the replacement is observed.
    model.set(c.before);
    test::ModelEvents events(model);
    int countSignals = 0;
    QObject::connect(&model, &ListModel::countChanged, [&] { ++countSignals; });

    model.set(c.after);

    EXPECT_EQ(events.take(), c.events);
    EXPECT_EQ(countSignals, c.countSignals);
    ASSERT_EQ(model.count(), static_cast<int>(c.after.size()));
    for (std::size_t row = 0; row < c.after.size(); ++row) {
        EXPECT_EQ(model.index(static_cast<int>(row)).data().toString(),
                  c.after[row].key + QString::number(c.after[row].value));
    }
}

// countChanged fires only when the row count differs. In the last case b moves from row 1 to row
// 0, so the events are a remove and an insert, followed by a change at row 0 because b's value
// went from 2 to 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListModelReplace,
    testing::Values(
        ReplaceCase{"the same rows say nothing", {{"a", 1}}, {{"a", 1}}, {}, 0},
        ReplaceCase{"a kept row with a new value is a change",
                    {{"a", 1}, {"b", 2}},
                    {{"a", 1}, {"b", 3}},
                    {"change 1-1"},
                    0},
        ReplaceCase{"a new row is an insert", {{"a", 1}}, {{"a", 1}, {"b", 2}}, {"insert 1-1"}, 1},
        ReplaceCase{"a lost row is a remove", {{"a", 1}, {"b", 2}}, {{"b", 2}}, {"remove 0-0"}, 1},
        ReplaceCase{"a move is a reset", {{"a", 1}, {"b", 2}}, {{"b", 2}, {"a", 1}}, {"reset"}, 0},
        ReplaceCase{"a dropped and an added row keep the count",
                    {{"a", 1}, {"b", 2}},
                    {{"b", 5}, {"c", 3}},
                    {"remove 0-0", "insert 1-1", "change 0-0"},
                    0}),
    test::SentenceName{});

} // namespace
} // namespace orlet
