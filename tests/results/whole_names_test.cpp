// The results show every candidate's whole name beside its count, read from the page's pixels: a
// name takes the width up to its count, and one still too wide is drawn in a smaller face, never
// cut and never over the count.
#include <QImage>

#include "results_fixture.h"
#include "support/long_names.h"
#include "support/pixels.h"

namespace urna::test {
namespace {

class WholeNames : public ResultsTest {
protected:
    void storeLongNames() {
        SlotValues names(kLongNames);
        names.resize(kSlotCount, "#");
        const SlotValues counts{"7", "1234567", "12", "3", "0", "0", "0", "0", "0", "0"};
        for (const ElectionPage page : kPages) {
            putLists(page, names, names);
            putCounts(page, counts, counts);
        }
    }

    // A row's band from left to right (exclusive), in the window's pixels.
    static QRect band(const QLabel* label, int right) {
        return {label->x(), label->y(), right - label->x(), 16};
    }

    void expectWholeNames(ElectionPage page) {
        SCOPED_TRACE("results page " + std::to_string(pageNumber(page)));
        ResultsPage& window = kiosk().resultsPage(page);
        const QImage pixels = windowPixels(&window);
        for (const Side side : kSides) {
            const PostInfo& post = postInfo(postAt(page, side));
            QLabel* nextTitle =
                side == Side::Left
                    ? label(page, postInfo(postAt(page, Side::Right)).resultsTitleLabel)
                    : nullptr;
            const int columnEnd = nextTitle != nullptr ? nextTitle->x() : window.width();
            for (int slot = 1; slot <= static_cast<int>(kLongNames.size()); ++slot) {
                SCOPED_TRACE(kLongNames[slot - 1]);
                QLabel* name = label(page, slotName(post.resultsNamePrefix, slot));
                QLabel* count = label(page, slotName(post.resultsCountPrefix, slot));
                ASSERT_TRUE(shown(name));
                // The name's whole ink lies before its count; the count's area holds the count's
                // ink alone.
                const InkSpan nameInk = inkColumns(pixels, band(name, count->x()));
                EXPECT_NEAR(nameInk.width(), inkOfText(name->text(), name->font()).width(), 1)
                    << "the name is cut or runs into its count";
                const InkSpan countInk = inkColumns(pixels, band(count, columnEnd));
                EXPECT_NEAR(countInk.width(), inkOfText(count->text(), count->font()).width(), 1)
                    << "the count's place holds more than the count";
            }
            const auto slotRow = [&](LongNameSlot slot) {
                QLabel* name = label(page, slotName(post.resultsNamePrefix, int(slot)));
                return pixels.copy(band(name, name->x() + resultsNameWidth(side)));
            };
            EXPECT_NE(slotRow(LongNameSlot::Fits), slotRow(LongNameSlot::FitsTwin))
                << "the two names read alike";
            QLabel* fits = label(page, slotName(post.resultsNamePrefix, int(LongNameSlot::Fits)));
            EXPECT_EQ(fits->font().pixelSize(), 11) << "a name that fits keeps the window font";
        }
    }
};

TEST_P(WholeNames, EveryResultsPageShowsEveryNameWholeBesideItsCount) {
    storeLongNames();
    clickResultsImage();
    expectWholeNames(ElectionPage::Page1);
    click(named<QPushButton>(kiosk().ResultForm1, "ResNextBtn1"));
    expectWholeNames(ElectionPage::Page2);
    click(named<QPushButton>(kiosk().ResultForm2, "ResNextBtn2"));
    expectWholeNames(ElectionPage::Page3);
}

URNA_ON_BOTH_STORES(WholeNames);

}  // namespace
}  // namespace urna::test
