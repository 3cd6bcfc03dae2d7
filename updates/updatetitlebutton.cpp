#include "updates/updatetitlebutton.h"

UpdateTitleButton::UpdateTitleButton(QWidget *parent)
    : QPushButton(parent)
    , m_dismissButton(new DismissButton(parent))
{
    m_dismissButton->hide();
}
