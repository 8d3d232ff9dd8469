/*
 * Showing the box runs QComboBox's show handling, bypassing CBtCompanyComboBox's.
 */
#include "masterdata/CBtCompanyComboBox4ProjectData.h"

CBtCompanyComboBox4ProjectData::CBtCompanyComboBox4ProjectData(QWidget* parent) : CBtCompanyComboBox(parent)
{
}

void CBtCompanyComboBox4ProjectData::showEvent(QShowEvent* event)
{
    QComboBox::showEvent(event);
}
