// The candidate list editor of one post on its setup page. The count step creates the post's
// editor fields, one below the other in its editor panel; the create step takes their texts into
// the post's setup copy, which the page's next close stores as the post's new list.
#pragma once

#include <QRect>
#include <cstdint>
#include <functional>
#include <vector>

#include "election/catalogue.h"

class QLineEdit;
class QPushButton;
class QWidget;

namespace urna {

class Form;
class Label;
class LineEdit;

// The editor's controls in the order the page creates them; each part is made in one go.
enum class EditorPart { Title, Count, Panel, CreateButton };

// Places are relative to the page's background panel, except the panel label's (in the panel).
struct EditorDesign {
    QRect titleLabel;
    QRect countField;
    QRect countButton;
    QRect panel;
    QRect panelLabel;
    QRect createButton;
    // The editor panel is hidden until the first count step and its label is visible; otherwise
    // the panel is visible and the label hidden. The count step reveals whichever is hidden.
    bool panelHiddenUntilCount;
};

// The most editor fields one count step creates.
inline constexpr int32_t kMaxCandidateCount = 99;

class CandidateEditor {
public:
    // fieldsAdded runs after each new editor field, so the page can place it in its tab order.
    CandidateEditor(Form& owner, PostId post, const EditorDesign& design,
                    std::function<void()> fieldsAdded);
    CandidateEditor(const CandidateEditor&) = delete;
    CandidateEditor& operator=(const CandidateEditor&) = delete;

    void build(EditorPart part, QWidget* backPanel);

    // Click of the count OK button.
    void countStep();
    // Click of the create button.
    void createStep();

    // The setup copy's ten names when a create step has filled them since they were last stored,
    // else nullptr.
    const CandidateList* newList() const { return m_unstored ? &m_names : nullptr; }
    // The page has stored the new list (with its post's counts at zero).
    void newListStored();
    // The controls of the part that take the keyboard focus, in tab order.
    std::vector<QWidget*> tabStops(EditorPart part) const;

private:
    void revealEditor();

    Form& m_owner;
    const PostInfo& m_post;
    EditorDesign m_design;
    std::function<void()> m_fieldsAdded;

    Label* m_titleLabel = nullptr;
    QLineEdit* m_countField = nullptr;
    QPushButton* m_countButton = nullptr;
    QWidget* m_panel = nullptr;
    Label* m_panelLabel = nullptr;
    QPushButton* m_createButton = nullptr;
    std::vector<LineEdit*> m_fields;  // in creation order

    // The setup copy.
    int32_t m_enteredCount = 0;
    CandidateList m_names;
    bool m_unstored = false;
};

}  // namespace urna
