/*
 * Builds the controls of one post's list editor and turns the typed texts into a list of names
 * ready for storing. The page calls build part by part; after that the two buttons drive
 * countStep, which adds name fields, and createStep, which copies their texts into m_names and
 * sets m_unstored. createStep finds the fields again through the owner form by slot name, so both
 * steps must form these names alike. newList offers the names while m_unstored is set, and
 * newListStored clears it.
 */
#include "setup/candidate_editor.h"

#include <QLineEdit>
#include <QPushButton>

#include "base/codec.h"
#include "base/conversions.h"
#include "base/error.h"
#include "base/journal.h"
#include "election/election_state.h"
#include "setup/name_warnings.h"
#include "ui/controls.h"
#include "ui/look.h"
#include "ui/message_boxes.h"
#include "ui/text.h"

namespace urna {
namespace {

// What assistive technology names a control of the post by: "Создать: Президент".
QString aboutPost(const std::string& before, const PostInfo& post) {
    return utf8(before + postTitle(post.id));
}

constexpr int kFieldLeft = 0;
constexpr int kFieldWidth = 150;
constexpr int kFieldHeight = 15;
constexpr int kFieldPitch = 16;
constexpr int kFieldOffset = 10;

// n counts from 1, so the first field sits at y = 16 * 1 + 10 = 26 and the second at 42; a height
// of 15 leaves one pixel between them.
QRect fieldPlace(int n) {
    return {kFieldLeft, kFieldPitch * n + kFieldOffset, kFieldWidth, kFieldHeight};
}

// The candidate file would hold "?" in place of a letter its code page lacks: such a name is
// refused before the create step changes anything.
void refuseNamesTheFileCannotHold(const Form& owner, std::string_view fieldPrefix) {
    // Stops at kSlotCount, as createStep does: texts in fields beyond it do not enter the list.
    for (int n = 1; n <= kSlotCount; ++n) {
        const auto* field =
            qobject_cast<QLineEdit*>(owner.findComponent(utf8(slotName(fieldPrefix, n))));
        // A slot without a field is normal, since the operator may have asked for fewer.
        if (field == nullptr)
            continue;
        // The typed text is tested before fromQt converts it; afterwards a replaced letter could
        // not be told from a typed "?".
        const std::string name = field->text().toStdString();
        if (const auto missing = missingFromCp1251(name)) {
            throw Error("Имя «" + name + "» (место " + std::to_string(n) +
                        ") не записать в файл кандидатов: в имени есть " + *missing +
                        ". Список не создан");
        }
    }
}

// The list is created all the same: the names are shown whole, if smaller.
void warnOfNamesShownSmaller(PostId post, const CandidateList& names) {
    const std::vector<std::string> lines = nameWarnings(post, names);
    if (lines.empty())
        return;
    QString text = "Список создан, но не все имена помещаются в строку:";
    for (const std::string& line : lines)
        text += "\n" + utf8(line);
    showPlainBox(text);
}

}  // namespace

// Keeps references to the form and the post's PostInfo, so both must outlive the editor; the
// design is copied. fieldsAdded is called without a check and must not be empty.
CandidateEditor::CandidateEditor(Form& owner, PostId post, const EditorDesign& design,
                                 std::function<void()> fieldsAdded)
    : m_owner(owner),
      m_post(postInfo(post)),
      m_design(design),
      m_fieldsAdded(std::move(fieldsAdded)) {}

// Every part must be built before a button is clicked: countStep needs the count field, the panel
// and its label, and the create button, while createStep needs the title label.
void CandidateEditor::build(EditorPart part, QWidget* backPanel) {
    switch (part) {
        case EditorPart::Title:
            m_titleLabel =
                makeLabel(m_owner, backPanel, m_post.setupTitleLabel, m_design.titleLabel,
                          utf8(m_post.setupTitleCaption), sansSerif(16, true), kLime);
            break;
        case EditorPart::Count:
            m_countField = makeEdit(m_owner, backPanel, m_post.setupCountEdit, m_design.countField,
                                    utf8(m_post.setupCountEditText));
            m_countButton = makeButton(m_owner, backPanel, m_post.setupCountButton,
                                       m_design.countButton, "OK", ButtonKind::Ok);
            onClick(*m_countButton, [this] { countStep(); });
            describeControl(*m_countField, aboutPost("Кол - во кандидатов: ", m_post),
                            "Число кандидатов на пост");
            describeControl(*m_countButton, aboutPost("OK: кол - во кандидатов: ", m_post),
                            "Создаёт поля для имён кандидатов");
            break;
        case EditorPart::Panel:
            m_panel = makePanel(m_owner, backPanel, m_post.setupEditorPanel, m_design.panel);
            m_panelLabel =
                makeLabel(m_owner, m_panel, m_post.setupPanelLabel, m_design.panelLabel,
                          utf8(m_post.setupPanelLabelCaption), sansSerif(11, true), kLime);
            // One of the two starts hidden, and revealEditor must test the same flag to show that
            // one. The label inside a hidden panel is not hidden itself, so showing the panel
            // brings up both.
            if (m_design.panelHiddenUntilCount)
                m_panel->hide();
            else
                m_panelLabel->hide();
            break;
        case EditorPart::CreateButton:
            m_createButton = makeButton(m_owner, backPanel, m_post.setupCreateButton,
                                        m_design.createButton, "Создать", ButtonKind::Ok);
            // Stays hidden until a count step runs to its end.
            m_createButton->hide();
            onClick(*m_createButton, [this] { createStep(); });
            describeControl(*m_createButton, aboutPost("Создать: ", m_post),
                            "Составляет список кандидатов на пост из введённых имён");
            break;
    }
}

// Fields can be created once per run: a second count step of one or more meets the first field
// of the earlier one and stops there.
void CandidateEditor::countStep() {
    const int32_t count = StrToInt(fromQt(m_countField->text()));
    // Checked before anything changes, so a count of 100 creates no field and leaves the editor as
    // it was.
    if (count > kMaxCandidateCount) {
        throw Error("Слишком много кандидатов: не больше " + IntToStr(kMaxCandidateCount));
    }
    m_enteredCount = count;
    // A count of zero or less creates no field but still reaches revealEditor. On a fresh page the
    // create step then makes a list of empty slots.
    for (int n = 1; n <= count; ++n) {
        const std::string name = slotName(m_post.setupFieldPrefix, n);
        if (m_owner.findComponent(utf8(name)) != nullptr)
            throw componentExistsError(name);
        LineEdit* field = makeEdit(m_owner, m_panel, name.c_str(), fieldPlace(n), "none");
        describeControl(*field, aboutPost("Кандидат " + std::to_string(n) + ": ", m_post),
                        "Фамилия и имя кандидата");
        // Qt keeps a child hidden when it is added to a parent already on screen, so it has to be
        // shown explicitly.
        field->show();
        // The field must be in m_fields before the callback runs, because the page's relinking
        // reads them through tabStops.
        m_fields.push_back(field);
        m_fieldsAdded();
    }
    revealEditor();
}

void CandidateEditor::revealEditor() {
    if (m_design.panelHiddenUntilCount)
        m_panel->show();
    else
        m_panelLabel->show();
    m_createButton->show();
}

void CandidateEditor::createStep() {
    // Comes first because it may throw: the caption, m_names and m_unstored then keep their
    // earlier state.
    refuseNamesTheFileCannotHold(m_owner, m_post.setupFieldPrefix);
    m_titleLabel->setCaption("Голосование создано...");
    // Fills every slot, so nothing of an earlier create step survives. With three fields, slots 4
    // and up become empty strings here and kEmptySlot below.
    for (int n = 1; n <= kSlotCount; ++n) {
        auto* field = qobject_cast<QLineEdit*>(
            m_owner.findComponent(utf8(slotName(m_post.setupFieldPrefix, n))));
        m_names[n - 1] = field != nullptr ? fromQt(field->text()) : std::string();
    }
    for (std::string& name : m_names) {
        if (name.empty())
            name = kEmptySlot;
    }
    // Set before the warning box opens, so the list already counts as new while the box is shown.
    m_unstored = true;
    warnOfNamesShownSmaller(m_post.id, m_names);
}

// The page calls this on both its editors after storing, so the flag keeps a post without a new
// list out of the journal.
void CandidateEditor::newListStored() {
    if (m_unstored)
        journal::listStored(m_post.tallySection);
    m_unstored = false;
}

// The title has no stop, and the panel's stops grow with each field added. The parts must be built
// first, or the pointers returned are null.
std::vector<QWidget*> CandidateEditor::tabStops(EditorPart part) const {
    switch (part) {
        case EditorPart::Title:
            break;
        case EditorPart::Count:
            return {m_countField, m_countButton};
        case EditorPart::Panel:
            return {m_fields.begin(), m_fields.end()};
        case EditorPart::CreateButton:
            return {m_createButton};
    }
    return {};
}

}  // namespace urna
