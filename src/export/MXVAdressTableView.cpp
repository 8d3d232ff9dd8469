/*
 * Only forwards the parent to MXVTableView and adds nothing.
 */
#include "export/MXVAdressTableView.h"

MXVAdressTableView::MXVAdressTableView(QWidget* parent) : MXVTableView(parent) {}
