// CUIPtrArray and CUIValArray against std::vector on generated operations, plus growth.

#include "utils/UIArray.h"
#include "utils/UIWorkMeter.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <algorithm>
#include <array>
#include <memory>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

using ZvUI::CUIPtrArray;
using ZvUI::CUIValArray;

namespace {

// Items are opaque addresses made from small integers; the tests only store and compare them and
// never dereference them.
LPVOID P(uintptr_t v)
{
    return reinterpret_cast<LPVOID>(v);
}

// Capacity is read from the heap block itself: _msize gives its byte size, which is divided by the
// pointer size. This assumes the block comes from the CRT heap, and a null block counts as zero
// slots.
size_t Slots(const CUIPtrArray& a)
{
    return a.GetData() == nullptr ? 0 : _msize(a.GetData()) / sizeof(LPVOID);
}

// Each index is read through both GetAt and operator[]. The last two checks pin the bounds rule
// that an index of -1, or one equal to the size, returns null.
void ExpectSame(const std::vector<LPVOID>& model, const CUIPtrArray& a)
{
    ASSERT_EQ(static_cast<int>(model.size()), a.GetSize());
    EXPECT_EQ(model.empty(), a.IsEmpty());
    for (size_t i = 0; i < model.size(); ++i) {
        ASSERT_EQ(model[i], a.GetAt(static_cast<int>(i))) << i;
        ASSERT_EQ(model[i], a[static_cast<int>(i)]) << i;
    }
    EXPECT_EQ(nullptr, a.GetAt(-1));
    EXPECT_EQ(nullptr, a.GetAt(a.GetSize()));
}

} // namespace

// --- growth ---

TEST(UIPtrArray, CapacityGoesElevenThenDoubles)
{
    // Each row starts from a fresh array. An add that would fill the last free slot doubles the
    // block, so no add leaves zero slots. Ten adds fit in 11 slots, the eleventh moves to 22, the
    // twenty-second to 44 and the forty-fourth to 88.
    struct Row { int adds; size_t slots; };
    const Row rows[] = {{0, 0}, {1, 11}, {10, 11}, {11, 22}, {21, 22}, {22, 44}, {43, 44}, {44, 88}};
    for (const Row& row : rows) {
        CUIPtrArray a;
        for (int i = 0; i < row.adds; ++i) {
            ASSERT_TRUE(a.Add(P(i + 1)));
        }
        EXPECT_EQ(row.slots, Slots(a)) << row.adds << " adds";
    }
}

TEST(UIPtrArray, PreallocationAndResize)
{
    // A count given to the constructor reserves exactly that many slots and adds no items.
    CUIPtrArray a(5);
    EXPECT_EQ(5u, Slots(a));
    EXPECT_EQ(0, a.GetSize());

    // Resize raises the size within the reserved slots, and the new entries read as null. The
    // following Add therefore lands after them, at index 4.
    a.Resize(4);
    EXPECT_EQ(4, a.GetSize());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(nullptr, a.GetAt(i));
    }
    EXPECT_TRUE(a.Add(P(9)));
    EXPECT_EQ(P(9), a.GetAt(4));

    // For this array Empty leaves no block at all (GetData is null), unlike CUIValArray::Empty
    // further down.
    a.Empty();
    EXPECT_EQ(nullptr, a.GetData());
    EXPECT_TRUE(a.IsEmpty());
}

// --- edits ---

TEST(UIPtrArray, InsertAtBounds)
{
    CUIPtrArray a;
    // InsertAt accepts indices 0 through the size, and the size itself appends. Each refused call
    // leaves the array as it was, so exactly three items remain.
    EXPECT_TRUE(a.InsertAt(0, P(1)));
    EXPECT_TRUE(a.InsertAt(a.GetSize(), P(3)));
    EXPECT_TRUE(a.InsertAt(1, P(2)));
    EXPECT_FALSE(a.InsertAt(a.GetSize() + 1, P(4)));
    EXPECT_FALSE(a.InsertAt(-1, P(4)));
    ExpectSame({P(1), P(2), P(3)}, a);
}

TEST(UIPtrArray, RemoveAndSetAtBounds)
{
    CUIPtrArray a;
    a.Add(P(1));
    a.Add(P(2));
    a.Add(P(3));
    EXPECT_TRUE(a.Remove(0));
    ExpectSame({P(2), P(3)}, a);
    // After the removal the size is 2, so index 2 is past the end for both Remove and SetAt.
    EXPECT_FALSE(a.Remove(2));
    EXPECT_FALSE(a.Remove(-1));
    EXPECT_FALSE(a.SetAt(2, P(7)));
    EXPECT_TRUE(a.SetAt(1, P(7)));
    ExpectSame({P(2), P(7)}, a);
}

// A search counts the items it compares and an insert or a removal the items it shifts, in the
// work the lists' bounds elsewhere are held to: a count gone quiet would let any of them pass.
TEST(UIPtrArray, SearchesAndShiftsCountTheItemsTheyPass)
{
    // The expected counts follow from 40 items holding 1..40. Find(P(30)) compares indices 0..29,
    // which is 30 items. FindLast(P(11)) compares 39 down to 10, also 30. Inserting at 10 shifts
    // items 10..39 (30), removing at 10 shifts 11..39 (29), and at the end nothing shifts.
    constexpr int kItems = 40;
    const struct {
        const char* what;
        std::function<bool(CUIPtrArray&)> act;
        unsigned long long steps;
    } rows[] = {
        {"found first", [](CUIPtrArray& a) { return a.Find(P(1)) == 0; }, 1},
        {"found at 29", [](CUIPtrArray& a) { return a.Find(P(30)) == 29; }, 30},
        {"not found", [](CUIPtrArray& a) { return a.Find(P(999)) == -1; }, kItems},
        {"found last, from the back", [](CUIPtrArray& a) { return a.FindLast(P(kItems)) == kItems - 1; }, 1},
        {"found at 10, from the back", [](CUIPtrArray& a) { return a.FindLast(P(11)) == 10; }, 30},
        {"not found, from the back", [](CUIPtrArray& a) { return a.FindLast(P(999)) == -1; }, kItems},
        {"inserted at 10", [](CUIPtrArray& a) { return a.InsertAt(10, P(99)); }, 30},
        {"inserted at the end", [](CUIPtrArray& a) { return a.InsertAt(kItems, P(99)); }, 0},
        {"removed at 10", [](CUIPtrArray& a) { return a.Remove(10); }, 29},
        {"removed at the end", [](CUIPtrArray& a) { return a.Remove(kItems - 1); }, 0},
    };
    for (const auto& row : rows) {
        CUIPtrArray a;
        for (int i = 1; i <= kItems; ++i) {
            a.Add(P(static_cast<uintptr_t>(i)));
        }
        // The meter is read around the action alone, so the forty Adds that build the array are
        // not counted.
        const unsigned long long before = ZvUI::work_meter::Read();
        EXPECT_TRUE(row.act(a)) << row.what;
        EXPECT_EQ(ZvUI::work_meter::Read() - before, row.steps) << row.what;
    }
}

TEST(UIPtrArray, CopyHoldsTheSameItemsInItsOwnBlock)
{
    CUIPtrArray a;
    for (int i = 0; i < 30; ++i) {
        a.Add(P(i));
    }
    // Thirty items take the source through two growths before it is copied. The copy must own a
    // different block that holds the items in the same order.
    CUIPtrArray b(a);
    EXPECT_NE(a.GetData(), b.GetData());
    std::vector<LPVOID> model;
    for (int i = 0; i < 30; ++i) {
        model.push_back(P(i));
    }
    ExpectSame(model, b);
}

TEST(UIPtrArray, GeneratedEditsMatchStdVector)
{
    // A fixed seed repeats the same operations on every run, so a failure can be reproduced.
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> op(0, 5);
    std::uniform_int_distribution<uintptr_t> value(0, 50);
    for (int round = 0; round < 200; ++round) {
        CUIPtrArray a;
        std::vector<LPVOID> model;
        for (int step = 0; step < 100; ++step) {
            // Indices run two past each end, so every bounds check meets refused values on both
            // sides as well as accepted ones.
            std::uniform_int_distribution<int> index(-2, static_cast<int>(model.size()) + 2);
            const int i = index(rng);
            // Values range over 0..50, so duplicates are frequent and Find must return the first
            // match, as std::find does.
            const LPVOID p = P(value(rng));
            const bool inRange = i >= 0 && i < static_cast<int>(model.size());
            switch (op(rng)) {
            // Two of the six choices add, which keeps arrays growing through several capacities
            // instead of hovering near empty.
            case 0:
            case 1:
                ASSERT_TRUE(a.Add(p));
                model.push_back(p);
                break;
            case 2: {
                // Unlike Remove and SetAt, insertion also accepts the size itself.
                const bool ok = i >= 0 && i <= static_cast<int>(model.size());
                ASSERT_EQ(ok, a.InsertAt(i, p));
                if (ok) {
                    model.insert(model.begin() + i, p);
                }
                break;
            }
            case 3:
                ASSERT_EQ(inRange, a.Remove(i));
                if (inRange) {
                    model.erase(model.begin() + i);
                }
                break;
            case 4:
                ASSERT_EQ(inRange, a.SetAt(i, p));
                if (inRange) {
                    model[static_cast<size_t>(i)] = p;
                }
                break;
            default: {
                auto it = std::find(model.begin(), model.end(), p);
                ASSERT_EQ(it == model.end() ? -1 : static_cast<int>(it - model.begin()), a.Find(p));
                break;
            }
            }
            ExpectSame(model, a);
            // One slot always stays free after growth.
            if (a.GetData() != nullptr) {
                EXPECT_LT(static_cast<size_t>(a.GetSize()), Slots(a));
            }
        }
    }
}

// --- CUIValArray ---

TEST(UIValArray, StoresByteCopies)
{
    struct Item { int a; double b; };
    // The element size is fixed at construction, and Add copies that many bytes from the pointer
    // it receives.
    CUIValArray v(sizeof(Item));
    for (int i = 0; i < 40; ++i) {
        Item item{i, i * 0.5};
        ASSERT_TRUE(v.Add(&item));
    }
    ASSERT_EQ(40, v.GetSize());
    for (int i = 0; i < 40; ++i) {
        auto* item = static_cast<Item*>(v.GetAt(i));
        ASSERT_NE(nullptr, item);
        EXPECT_EQ(i, item->a);
        EXPECT_EQ(i * 0.5, item->b);
        EXPECT_EQ(v.GetAt(i), v[i]);
    }
    EXPECT_EQ(nullptr, v.GetAt(40));
    EXPECT_EQ(nullptr, v.GetAt(-1));
    // Growth in elements follows the pointer array. The eleventh add takes 11 slots to 22 and the
    // twenty-second takes 22 to 44. Forty items fit in 44, so the block holds 44 elements of Item.
    EXPECT_EQ(44u * sizeof(Item), _msize(v.GetData()));
}

TEST(UIValArray, EmptyKeepsTheBlock)
{
    CUIValArray v(sizeof(int));
    int x = 5;
    v.Add(&x);
    LPVOID block = v.GetData();
    // Here Empty only resets the count: the block stays, and the next Add writes into it at index
    // 0.
    v.Empty();
    EXPECT_TRUE(v.IsEmpty());
    EXPECT_EQ(block, v.GetData());
    x = 6;
    ASSERT_TRUE(v.Add(&x));
    EXPECT_EQ(block, v.GetData());
    EXPECT_EQ(6, *static_cast<int*>(v.GetAt(0)));
}

TEST(UIValArray, AddingItsOwnElementSurvivesGrowth)
{
    // Ten ints fill ten of the first eleven slots, so the next Add must grow.
    CUIValArray v(sizeof(int));
    for (int i = 0; i < 10; ++i) {
        v.Add(&i);
    }
    // The eleventh add reallocates while reading from the old block.
    ASSERT_TRUE(v.Add(v.GetAt(3)));
    // Index 10 must hold 3, the value the source element had when Add was called.
    EXPECT_EQ(3, *static_cast<int*>(v.GetAt(10)));
}

TEST(UIValArray, FailedGrowthLeavesTheArrayAsItWas)
{
    // Eleven elements of 200 MB pass the 2 GB a block may hold, in either build; the element is
    // real, so nothing is read past it whatever the array does. Its pages are never touched.
    const int elementSize = 200 * 1000 * 1000;
    std::unique_ptr<char[]> element(new char[elementSize]);
    CUIValArray v(elementSize);
    // The first Add must reserve eleven elements, 2,200,000,000 bytes, which is over
    // 2,147,483,647. It returns false and keeps neither a size nor a block.
    EXPECT_FALSE(v.Add(element.get()));
    EXPECT_EQ(0, v.GetSize());
    EXPECT_EQ(nullptr, v.GetData());
}

TEST(UIValArray, GeneratedRemovesMatchStdVector)
{
    std::mt19937 rng(5);
    // A three-byte element puts items at offsets that are not multiples of a word, so any slip in
    // Remove's offset arithmetic shows up in the byte comparison.
    CUIValArray v(3);
    std::vector<std::array<char, 3>> model;
    for (int step = 0; step < 3000; ++step) {
        // The distribution is built from the current size before the branch, and its indices reach
        // -1 and the size, one past each end.
        std::uniform_int_distribution<int> index(-1, static_cast<int>(model.size()));
        // About two adds for each removal keep the array growing over the 3000 steps.
        if (rng() % 3 != 0) {
            std::array<char, 3> item{static_cast<char>(rng()), static_cast<char>(rng()), static_cast<char>(rng())};
            ASSERT_TRUE(v.Add(item.data()));
            model.push_back(item);
        } else {
            const int i = index(rng);
            const bool inRange = i >= 0 && i < static_cast<int>(model.size());
            ASSERT_EQ(inRange, v.Remove(i));
            if (inRange) {
                model.erase(model.begin() + i);
            }
        }
        ASSERT_EQ(static_cast<int>(model.size()), v.GetSize());
        for (size_t i = 0; i < model.size(); ++i) {
            // Every element is compared byte for byte after each step, so a removal that shifts
            // the wrong span fails at once.
            ASSERT_EQ(0, memcmp(model[i].data(), v.GetAt(static_cast<int>(i)), 3));
        }
    }
}
