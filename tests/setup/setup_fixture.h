// A kiosk whose setup pages are driven as the operator drives them.
#pragma once

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <string>
#include <vector>

#include "election/catalogue.h"
#include "election/codec.h"
#include "election/paths.h"
#include "setup/setup_page.h"
#include "support/ui_driver.h"
#include "ui/text.h"

namespace urna::test {

class Setup : public ::testing::Test {
protected:
    static int pageOf(PostId post) { return pageNumber(postInfo(post).page); }

    SetupPage& page(int n) { return session.kiosk().setupPage(static_cast<ElectionPage>(n)); }
    // Shows the page as the settings image and "Далее" do.
    SetupPage& showPage(int n) {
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

    BoxRecorder boxes;
    KioskSession session;
};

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

inline std::string unableToWrite(const std::string& path) {
    return "Unable to write to " + path + ".";
}

}  // namespace urna::test
