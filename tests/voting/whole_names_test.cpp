// The ballot shows every candidate's whole name, read from the page's pixels: a caption spans its
// post panel, and a name that is still too wide is drawn in a smaller face, never cut.
#include <QAccessible>
#include <QImage>

#include "support/long_names.h"
#include "support/pixels.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "voting/ballot_page.h"
#include "voting/voting_fixture.h"

namespace urna {
namespace {

using test::InkSpan;
using test::kLongNames;
using test::LongNameSlot;

class WholeNames : public test::Voting {
protected:
    // Every post of the three pages gets the long names, the rest of its slots empty.
    void storeLongNames() {
        const CandidateList names = test::listOf(kLongNames);
        for (const ElectionPage page : kPages)
            putLists(pageNumber(page), names, names);
        session.restart();
    }

    // The column a post's captions have: from its panel's left edge to the other panel's, or to
    // the window's edge; one row high.
    QRect captionArea(PostId post, int slot) {
        QWidget* window = page(pageOf(post));
        QRadioButton* choice = radio(post, slot);
        const QPoint topLeft = choice->mapTo(window, QPoint(0, 0));
        int right = window->width();
        for (const PostId other : postsOf(postInfo(post).page)) {
            const int left = postPanel(other)->geometry().left();
            if (left > topLeft.x())
                right = std::min(right, left);
        }
        return {topLeft.x(), topLeft.y(), right - topLeft.x(), 16};
    }

    void expectWholeNames(int n) {
        SCOPED_TRACE("ballot page " + std::to_string(n));
        const QImage pixels = test::windowPixels(page(n));
        for (const PostId post : postsOf(static_cast<ElectionPage>(n))) {
            for (int slot = 1; slot <= static_cast<int>(kLongNames.size()); ++slot) {
                SCOPED_TRACE(kLongNames[slot - 1]);
                QRadioButton* choice = radio(post, slot);
                ASSERT_TRUE(test::shown(choice));
                const InkSpan drawn = test::inkColumns(pixels, captionArea(post, slot));
                const InkSpan whole = test::inkOfText(choice->text(), choice->font());
                EXPECT_NEAR(drawn.width(), whole.width(), 1) << "the name is cut";
            }
            // The warnings of names shown smaller measure the width the caption has.
            EXPECT_EQ(choiceCaptionWidth(*radio(post, 1)), ballotNameWidth(post));
            // A name that fits its column keeps the window font; a smaller face stays legible.
            for (const LongNameSlot slot :
                 {LongNameSlot::Fits, LongNameSlot::FitsTwin, LongNameSlot::Short}) {
                const QFont font = radio(post, static_cast<int>(slot))->font();
                EXPECT_EQ(font.pixelSize(), 11);
                EXPECT_TRUE(font.stretch() == 0 || font.stretch() == 100) << font.stretch();
            }
            EXPECT_GE(radio(post, static_cast<int>(LongNameSlot::Smaller))->font().pixelSize(), 9);

            const QImage fits = pixels.copy(captionArea(post, int(LongNameSlot::Fits)));
            const QImage twin = pixels.copy(captionArea(post, int(LongNameSlot::FitsTwin)));
            EXPECT_NE(fits, twin) << "the two names read alike";
        }
    }
};

TEST_P(WholeNames, EveryBallotPageShowsEveryNameWhole) {
    storeLongNames();
    openVoting();
    checkIn("Иванов Иван");
    expectWholeNames(1);
    forward(1);
    expectWholeNames(2);
    forward(2);
    expectWholeNames(3);
}

// "&" is a letter of the name like any other: it is drawn, marks no letter as a shortcut, and the
// name's keys do not choose the candidate.
TEST_P(WholeNames, AnAmpersandInANameIsShownAsWritten) {
    const std::string name = "Смит & Вессон Анна";
    putLists(1, test::listOf({name}), test::listOf({}));
    session.restart();
    openVoting();
    checkIn("Иванов Иван");
    QRadioButton* choice = radio(PostId::Prezident, 1);
    EXPECT_EQ(choice->text().toStdString(), name);
    const QImage pixels = test::windowPixels(page(1));
    const InkSpan drawn = test::inkColumns(pixels, captionArea(PostId::Prezident, 1));
    EXPECT_NEAR(drawn.width(), test::inkOfText(choice->text(), choice->font()).width(), 1);
    EXPECT_TRUE(choice->shortcut().isEmpty());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(choice)->text(QAccessible::Name).toStdString(),
              name);
}

URNA_ON_BOTH_STORES(WholeNames);

}  // namespace
}  // namespace urna
