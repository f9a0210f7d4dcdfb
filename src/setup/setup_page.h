// A setup page: the candidate list editors of its page's two posts on a black background panel,
// and the page's bottom button. A close stores the lists created on the page since its last store.
#pragma once

#include <QRect>
#include <array>
#include <memory>

#include "election/catalogue.h"
#include "setup/candidate_editor.h"
#include "ui/form.h"

class QPushButton;

namespace urna {

class WindowRegistry;

// One part of one editor in the page's creation order.
struct EditorStep {
    Side side;
    EditorPart part;
};

struct SetupPageDesign {
    ElectionPage page;
    FormDesign form;
    bool blackWindow;  // otherwise the platform's button-face colour; the background hides it
    const char* backPanel;
    std::array<EditorDesign, 2> editors;  // left, right
    // The bottom button comes after all of these.
    std::array<EditorStep, 8> creationOrder;
    const char* bottomButton;
    const char* bottomCaption;
    QRect bottomRect;
};

class SetupPage : public Form {
    Q_OBJECT

public:
    SetupPage(const SetupPageDesign& design, WindowRegistry& windows);
    ~SetupPage() override;

    ElectionPage page() const { return m_design.page; }

protected:
    // The other windows, and the store.
    WindowRegistry& windows() const { return m_windows; }
    // Stores the ten names of each post filled by a create step since they were last stored (a
    // post without one keeps its stored list), with the page's counts, the new lists' posts at 0.
    void FormClose() override;
    // The close box and Alt+F4: closing the last setup page shown ends the operator's session.
    void closeRequested() override;
    virtual void bottomButtonClicked() = 0;

private:
    // Editor fields take their panel's place in the tab order, in the order of their creation.
    void relinkTabOrder();

    SetupPageDesign m_design;
    WindowRegistry& m_windows;
    QWidget* m_backPanel = nullptr;
    std::array<std::unique_ptr<CandidateEditor>, 2> m_editors;
    QPushButton* m_bottomButton = nullptr;
};

}  // namespace urna
