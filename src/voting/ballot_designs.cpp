/*
 * Keeps the fixed layout of the three ballot pages in one table and answers two lookups from it: a
 * page's whole design, and the width left for a candidate's name on a post's ballot. The name
 * width comes from the same panel rectangles the pages are built with, so a resized panel changes
 * both.
 */
#include <QRect>

#include "ui/controls.h"
#include "voting/ballot_page.h"

namespace urna {
namespace {

// Rows stand in page order, because the lookup goes by position and does not compare the page
// field.
const BallotPageDesign kDesigns[] = {
    {
        ElectionPage::Page1,
        {"VoteForm1", "Голосование", {364, 117}, {544, 375}, {536, 341}},
        "VoteBackPanel1",
        {QRect(8, 40, 177, 225), QRect(240, 40, 193, 225)},
        24,
        "VFNextBtn1",
        "Далее",
        "Переходит к следующей странице бюллетеня",
        QRect(456, 312, 75, 25),
        false,
    },
    {
        ElectionPage::Page2,
        {"VoteForm2", "Голосование", {211, 118}, {544, 375}, {536, 341}},
        "VoteBackPanel2",
        {QRect(8, 8, 185, 225), QRect(328, 8, 201, 225)},
        24,
        "VFNextBtn2",
        "Далее",
        "Переходит к следующей странице бюллетеня",
        QRect(456, 312, 75, 25),
        true,
    },
    {
        ElectionPage::Page3,
        {"VoteForm3", "Голосование", {221, 106}, {544, 375}, {536, 341}},
        "VoteBackPanel3",
        {QRect(8, 16, 201, 225), QRect(328, 16, 201, 225)},
        16,
        "VFNextBtn3",
        "Закончить голосование",
        "Заканчивает голосование и готовит киоск для следующего избирателя",
        QRect(376, 304, 156, 25),
        true,
    },
};

}  // namespace

const BallotPageDesign& ballotPageDesign(ElectionPage page) {
    return kDesigns[pageNumber(page) - 1];
}

// For the left post of page 1 this gives 177 less the indicator's width.
int ballotNameWidth(PostId post) {
    const PostInfo& info = postInfo(post);
    return ballotPageDesign(info.page).postPanels[sideIndex(info.side)].width() -
           kChoiceIndicatorWidth;
}

}  // namespace urna
