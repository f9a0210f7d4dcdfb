// urna-operator warns of the candidates' names that the kiosk can show whole only in a smaller
// face: lists import as it stores them, status whenever it is asked.
#include <gtest/gtest.h>

#include "election_fixture.h"
#include "operator_runner.h"

namespace urna {
namespace {

using test::KioskDir;
using test::Outcome;
using test::runOperator;

// The texts carry no prefix and no line end, because import and status frame the same sentence
// differently.
constexpr const char* kSmaller =
    "Президент, место 2: имя «Константинопольская Анна Александровна» не помещается в строку "
    "бюллетеня и результатов и показано мельче";
// The right post of page 3 has more width on its ballot than on its results page.
constexpr const char* kResultsOnly =
    "Министр краеведения, место 1: имя «Константинопольская Анна Петр» не помещается в строку "
    "результатов и показано мельче";
// This is the last grade: even the smallest face is too wide, so the name is squeezed and the
// operator is asked to shorten it.
constexpr const char* kSqueezed =
    "Министр краеведения, место 2: имя «Мухаметзянова-Константинопольская Гульнара Ринатовна "
    "Ивановна» не помещается в строку бюллетеня и результатов даже самым мелким шрифтом: оно "
    "сжато так, что его трудно прочесть; сократите его";

// Four names are imported and three warnings expected. The president in slot 1 fits the line and
// must stay unmentioned, which guards against warning of every long surname.
TEST(NameWarning, ImportAndStatusNameEveryNameShownSmaller) {
    KioskDir kiosk;
    test::setSignIn(kiosk);
    test::listAndZeroEveryPost(kiosk);
    const std::string csv = kiosk.path("lists.csv");
    test::writeFileBytes(csv,
                         "post,slot,name\n"
                         "Президент,1,Константинопольская Анна\n"
                         "Президент,2,Константинопольская Анна Александровна\n"
                         "Министр краеведения,1,Константинопольская Анна Петр\n"
                         "Министр краеведения,2,Мухаметзянова-Константинопольская Гульнара "
                         "Ринатовна Ивановна\n");
    const Outcome imported =
        runOperator({"lists", "import", csv, "--kiosk", kiosk.folder(), "--password-stdin"},
                    test::kSignInLines);
    EXPECT_EQ(imported.exitCode, 0) << imported.err;
    // The whole output is compared, so the order counts: first the summary of both posts, then the
    // warnings by post and slot. They do not change the exit code, since the lists have been
    // stored.
    EXPECT_EQ(imported.err, "Списки кандидатов загружены из " + csv +
                                ":\n  Президент: 2 кандидата, счета обнулены\n"
                                "  Министр краеведения: 2 кандидата, счета обнулены\n"
                                "urna-operator lists: предупреждение: " +
                                kSmaller +
                                "\nurna-operator lists: предупреждение: " + kResultsOnly +
                                "\nurna-operator lists: предупреждение: " + kSqueezed + "\n");

    const Outcome status = runOperator({"status", "--kiosk", kiosk.folder()}, "");
    EXPECT_EQ(status.exitCode, 0) << "a warning is no problem of the files\n" << status.out;
    // Status works the warnings out again from the stored lists. Only this part of its report is
    // searched for, but the count, the order and the sentences must match those of the import.
    EXPECT_NE(status.out.find(std::string("Предупреждений: 3\n  - ") + kSmaller + "\n  - " +
                              kResultsOnly + "\n  - " + kSqueezed + "\n"),
              std::string::npos)
        << status.out;
}

}  // namespace
}  // namespace urna
