// A kiosk whose setup pages are driven as the operator drives them, on the store the test runs on.
#pragma once

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>
#include <string>
#include <vector>

#include "base/codec.h"
#include "election/catalogue.h"
#include "folder_store/paths.h"
#include "setup/setup_page.h"
#include "support/test_election.h"
#include "support/ui_driver.h"
#include "ui/text.h"

namespace urna::test {

// A candidate-file section as the setup pages write it: the given names (UTF-8) in slots 1, 2, ...
// and "#" in the rest of the ten.
inline std::string section(const char* name, const std::vector<std::string>& names) {
    std::string text = "[" + std::string(name) + "]\r\n";
    for (int k = 0; k < kSlotCount; ++k) {
        const std::string value = size_t(k) < names.size() ? utf8ToCp1251(names[k]) : "#";
        text += "Ident" + std::to_string(k) + "=" + value + "\r\n";
    }
    return text;
}

// A post's stored list (UTF-8 names, "#" in the rest), or none.
using StoredNames = std::optional<std::vector<std::string>>;

class Setup : public ::testing::TestWithParam<StoreKind> {
protected:
    Setup() { election.allowOperator(session.dir()); }

    static int pageOf(PostId post) { return pageNumber(postInfo(post).page); }

    SetupPage& page(int n) { return session.kiosk().setupPage(static_cast<ElectionPage>(n)); }
    // Shows the page as the settings image and "Далее" do, the operator signed in first when no
    // session is open (the last page's close, a restart and the voting image end it).
    SetupPage& showPage(int n) {
        if (!widgetNamed(session.window("Index"), "InOptionsPic")->isEnabled())
            signInOnMainWindow(session.kiosk(), kTestOperatorLogin, kTestOperatorPassword);
        page(n).Show();
        return page(n);
    }
    QWidget* control(int n, const QString& name) { return widgetNamed(&page(n), name); }
    QWidget* control(PostId post, const char* name) { return control(pageOf(post), name); }

    QLineEdit* countField(PostId post) {
        return named<QLineEdit>(&page(pageOf(post)), postInfo(post).setupCountEdit);
    }
    // Editor field n of the post, or nullptr when the page has none of that name.
    QLineEdit* field(PostId post, int n) {
        return page(pageOf(post))
            .findChild<QLineEdit*>(utf8(slotName(postInfo(post).setupFieldPrefix, n)));
    }
    int fieldCount(PostId post) {
        int n = 0;
        while (field(post, n + 1) != nullptr)
            ++n;
        return n;
    }
    QLabel* titleLabel(PostId post) {
        return named<QLabel>(&page(pageOf(post)), postInfo(post).setupTitleLabel);
    }
    QWidget* createButton(PostId post) { return control(post, postInfo(post).setupCreateButton); }

    // Types the count (when given) and presses the post's count OK button.
    void countStep(PostId post, const QString& count) {
        typeInto(countField(post), count);
        click(control(post, postInfo(post).setupCountButton));
    }
    void pressCountButton(PostId post) { click(control(post, postInfo(post).setupCountButton)); }
    void createStep(PostId post) { click(createButton(post)); }
    // A post's whole list: count step, the names typed into fields 1, 2, ..., then "Создать".
    void makeList(PostId post, const std::vector<QString>& names) {
        countStep(post, QString::number(names.size()));
        for (size_t n = 1; n <= names.size(); ++n)
            typeInto(field(post, int(n)), names[n - 1]);
        createStep(post);
    }

    std::string candidatePath(int n) {
        return candidateFilePath(session.dir().exePath(), static_cast<ElectionPage>(n));
    }
    std::string candidateFile(int n) { return readFileBytes(candidatePath(n)); }
    void makeReadOnly(const std::string& path) { ::chmod(path.c_str(), 0444); }

    bool onServer() const { return election.onServer(); }
    // Page n's stored lists as the next run reads them; on the folder, also the candidate file's
    // text, which holds a section for each post with a list.
    void expectStoredLists(int n, const StoredNames& left, const StoredNames& right) {
        PageCandidates expected;
        std::string fileText;
        const ElectionPage at = static_cast<ElectionPage>(n);
        for (const Side side : kSides) {
            const StoredNames& names = side == Side::Left ? left : right;
            CandidateList& list = expected[sideIndex(side)];
            if (names) {
                list = listOf(*names);
                fileText += section(postInfo(postAt(at, side)).candidateSectionWritten, *names);
            } else {
                list.fill(kNotStored);
            }
        }
        EXPECT_EQ(election.storedLists(session.dir(), at), expected);
        if (!onServer()) {
            EXPECT_EQ(candidateFile(n), fileText);
        }
    }
    // Page n's lists and counts as an earlier run left them.
    void putLists(int n, const StoredNames& left, const StoredNames& right) {
        const CandidateList leftList = listOf(left.value_or(std::vector<std::string>{}));
        const CandidateList rightList = listOf(right.value_or(std::vector<std::string>{}));
        election.putLists(session.dir(), static_cast<ElectionPage>(n),
                          {left ? &leftList : nullptr, right ? &rightList : nullptr});
    }
    void putCounts(int n, const TallyList& left, const TallyList& right) {
        election.putCounts(session.dir(), static_cast<ElectionPage>(n), {left, right});
    }
    PageTallies storedCounts(int n) {
        return election.storedCounts(session.dir(), static_cast<ElectionPage>(n));
    }

    BoxRecorder boxes;
    TestElection election{GetParam()};
    KioskSession session{true, election.storeMaker()};
};

inline std::string unableToWrite(const std::string& path) {
    return "Unable to write to " + path + ".";
}

}  // namespace urna::test
