// The create step names, in a plain box, the candidates whose names the ballot or the results can
// show whole only in a smaller face; the list is created all the same.
#include "setup/setup_fixture.h"

namespace urna {
namespace {

using test::section;

class CreateStepNameWarning : public test::Setup {};

TEST_P(CreateStepNameWarning, NamesOnlyTheNamesShownSmallerAndCreatesTheList) {
    showPage(1);
    makeList(PostId::Prezident,
             {"Константинопольская Анна", "Константинопольская Анна Александровна", "Иванов Иван"});
    const std::vector<BoxRecord> shown = boxes.boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, BoxKind::Plain);
    EXPECT_EQ(shown[0].text,
              "Список создан, но не все имена помещаются в строку:\n"
              "Президент, место 2: имя «Константинопольская Анна Александровна» не помещается в "
              "строку бюллетеня и результатов и показано мельче");
    EXPECT_EQ(titleLabel(PostId::Prezident)->text(), "Голосование создано...");
    test::closeBox(&page(1));
    expectStoredLists(
        1, {{"Константинопольская Анна", "Константинопольская Анна Александровна", "Иванов Иван"}},
        std::nullopt);
}

URNA_ON_BOTH_STORES(CreateStepNameWarning);

}  // namespace
}  // namespace urna
