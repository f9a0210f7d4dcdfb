/*
 * Pins the table that ties the six posts to their pages, sides, file sections, control names and
 * captions. The link between page and post is checked in both directions: postsOf and postAt lead
 * from a page to its posts, and postInfo leads from a post back to its page and side. Names that
 * carry a slot number are built from a prefix in the post's entry. The expected strings are
 * written out in full because the spellings follow no common rule, so one cannot be derived from
 * another.
 */
#include "election/catalogue.h"

#include <gtest/gtest.h>

#include <string>

namespace urna {
namespace {

TEST(Catalogue, PagesHoldTheirPostsLeftThenRight) {
    const struct {
        ElectionPage page;
        PostId left;
        PostId right;
    } cases[] = {
        {ElectionPage::Page1, PostId::Prezident, PostId::MinObr},
        {ElectionPage::Page2, PostId::Mculture, PostId::Fculture},
        {ElectionPage::Page3, PostId::Obp, PostId::Kraeved},
    };
    for (const auto& c : cases) {
        // The order inside the pair matters: index 0 is the left post and index 1 the right one,
        // which is how code that reads a page's lists by index finds a post.
        EXPECT_EQ(postsOf(c.page), (std::array<PostId, 2>{c.left, c.right}));
        EXPECT_EQ(postAt(c.page, Side::Left), c.left);
        EXPECT_EQ(postAt(c.page, Side::Right), c.right);
        for (const PostId post : {c.left, c.right}) {
            EXPECT_EQ(postInfo(post).id, post);
            EXPECT_EQ(postInfo(post).page, c.page);
        }
        EXPECT_EQ(postInfo(c.left).side, Side::Left);
        EXPECT_EQ(postInfo(c.right).side, Side::Right);
    }
}

// The names under which the files store each post; writer and readers of candidate file 2 spell
// them differently, and the tally file differently again.
TEST(Catalogue, FileSectionsAndTallyDefaults) {
    // The written and read names differ for Mculture and Fculture alone, in the case of one
    // letter: Mculture is written, MCulture is read. Their tally sections, MinCulture and
    // FizCulture, are different words.
    const struct {
        PostId post;
        const char* written;
        const char* read;
        const char* tally;
        const char* firstDefault;
        const char* lastDefault;
    } cases[] = {
        {PostId::Prezident, "Prezident", "Prezident", "Prezident", "prcount1", "prcount10"},
        {PostId::MinObr, "MinObr", "MinObr", "MinObr", "mobrcount1", "mobrcount10"},
        {PostId::Mculture, "Mculture", "MCulture", "MinCulture", "mccount1", "mccount10"},
        {PostId::Fculture, "Fculture", "FCulture", "FizCulture", "fccount1", "fccount10"},
        {PostId::Obp, "Obp", "Obp", "Obp", "obpcount1", "obpcount10"},
        {PostId::Kraeved, "Kraeved", "Kraeved", "Kraeved", "krcount1", "krcount10"},
    };
    for (const auto& c : cases) {
        const PostInfo& info = postInfo(c.post);
        SCOPED_TRACE(c.written);
        // These fields are C strings, so they are compared by content; EXPECT_EQ would compare the
        // pointers.
        EXPECT_STREQ(info.candidateSectionWritten, c.written);
        EXPECT_STREQ(info.candidateSectionRead, c.read);
        EXPECT_STREQ(info.tallySection, c.tally);
        // Slots 1 and 10 are the two ends of the range, and the number in the default is the slot
        // itself, not the zero-based one of the file key.
        EXPECT_EQ(tallyDefault(c.post, 1), c.firstDefault);
        EXPECT_EQ(tallyDefault(c.post, 10), c.lastDefault);
    }
}

TEST(Catalogue, SlotKeysAndNames) {
    // File keys count from 0 and control names from 1: slot 10 is Ident9 in a file but VFPrRB10 on
    // the ballot.
    EXPECT_EQ(slotKey(1), "Ident0");
    EXPECT_EQ(slotKey(10), "Ident9");
    EXPECT_EQ(slotName(postInfo(PostId::Prezident).ballotRadioPrefix, 10), "VFPrRB10");
    EXPECT_EQ(slotName(postInfo(PostId::Fculture).setupFieldPrefix, 1), "Fiz1");
    EXPECT_EQ(slotName(postInfo(PostId::Mculture).setupFieldPrefix, 3), "MinCulture3");
    EXPECT_EQ(slotName(postInfo(PostId::Prezident).resultsCountPrefix, 7), "RPrezCount7");
    EXPECT_EQ(slotName(postInfo(PostId::MinObr).resultsNamePrefix, 2), "RMobrLabel2");
}

// The irregular spellings each window kind uses, letter for letter.
TEST(Catalogue, IrregularControlNamesAndCaptions) {
    EXPECT_STREQ(postInfo(PostId::Obp).ballotPanel, "VfObpPanel");
    EXPECT_STREQ(postInfo(PostId::Prezident).ballotLabel, "VFprezidentLabel");
    EXPECT_STREQ(postInfo(PostId::MinObr).resultsTitleLabel, "RMobrLabelTitleLabel");
    EXPECT_STREQ(postInfo(PostId::Mculture).setupCountEdit, "OpMCultureEdit");
    EXPECT_STREQ(postInfo(PostId::Mculture).setupCountButton, "OpMCultureEditBtn");
    EXPECT_STREQ(postInfo(PostId::Fculture).setupCreateButton, "OpCreateFCultureVoteBtn");
    // The two captions differ in the dashes, two here and one for Kraeved, so they cannot share
    // one constant.
    EXPECT_STREQ(postInfo(PostId::Fculture).setupCountEditText, "Кол -- во кандидатов");
    EXPECT_STREQ(postInfo(PostId::Kraeved).setupCountEditText, "Кол - во кандидатов");
    EXPECT_STREQ(postInfo(PostId::Kraeved).setupPanelLabelCaption, "На пост министра краеведния:");
    EXPECT_STREQ(postInfo(PostId::Kraeved).ballotLabelCaption, "На пост министра краеведения:");
    EXPECT_STREQ(postInfo(PostId::Obp).setupTitleCaption, "Председатель порядка:");
    EXPECT_STREQ(postInfo(PostId::Obp).resultsTitleCaption, "Министр общественного порядка:");
    EXPECT_STREQ(postInfo(PostId::MinObr).setupTitleCaption, "Министр Образования:");
    EXPECT_STREQ(postInfo(PostId::MinObr).resultsTitleCaption, "Министр образования:");
    EXPECT_STREQ(postInfo(PostId::Fculture).setupTitleCaption, "Министр Физ-культуры:");
    EXPECT_STREQ(postInfo(PostId::Fculture).ballotLabelCaption, "На пост министра физкультуры:");
}

}  // namespace
}  // namespace urna
