// A setup page (being built): the candidate list editors of its page's two posts.
#pragma once

#include "election/catalogue.h"
#include "ui/form.h"

namespace urna {

class SetupPage : public Form {
    Q_OBJECT

public:
    SetupPage(const FormDesign& design, ElectionPage page) : Form(design), m_page(page) {}
    ElectionPage page() const { return m_page; }

private:
    ElectionPage m_page;
};

}  // namespace urna
