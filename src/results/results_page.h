// A results page (being built): every candidate of its page's two posts with the stored votes.
#pragma once

#include "election/catalogue.h"
#include "ui/form.h"

namespace urna {

class ResultsPage : public Form {
    Q_OBJECT

public:
    ResultsPage(const FormDesign& design, ElectionPage page) : Form(design), m_page(page) {}
    ElectionPage page() const { return m_page; }

private:
    ElectionPage m_page;
};

}  // namespace urna
