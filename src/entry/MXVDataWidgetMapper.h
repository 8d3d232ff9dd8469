#pragma once

#include <QByteArray>
#include <QMap>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QWidget>

class MXVSqlTableModel;

// Ties single editor widgets to the columns of one row of a table model through
// named widget properties ("date", "time", "text", "html", "checked"). With
// AutoSubmit the whole row is written when a mapped widget loses the focus to
// anything but a popup. Rich-text fields keep their caret while written, and a
// field without visible text is stored as an empty string.
class MXVDataWidgetMapper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int currentRow READ currentRow WRITE setCurrentRow)
    Q_PROPERTY(SubmitPolicy submitPolicy READ submitPolicy WRITE setSubmitPolicy)

public:
    enum SubmitPolicy
    {
        AutoSubmit = 0,
        ManualSubmit = 1
    };
    Q_ENUM(SubmitPolicy)

    explicit MXVDataWidgetMapper(QObject* parent);

    void setModel(MXVSqlTableModel* model);
    MXVSqlTableModel* model() const { return m_model; }

    void addMapping(QWidget* widget, int column, const QByteArray& propertyName);
    void clearMapping();

    // The current row; -1 (and stored as such) once it lies outside the model.
    int currentRow();
    bool setCurrentRow(int row);

    // Writes the widgets' values into the current row; clears the widgets without one.
    bool submit();

    SubmitPolicy submitPolicy() const { return m_submitPolicy; }
    void setSubmitPolicy(SubmitPolicy policy) { m_submitPolicy = policy; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void currentRowChanged(int row);

public slots:
    void slot_model_dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

private:
    bool isValidRow(int row);
    bool populate(int row, int firstColumn, int lastColumn);
    bool submitRow(int row);
    void clearWidgets();

    MXVSqlTableModel* m_model = nullptr;
    QMap<int, QPointer<QWidget>> m_widgets;
    QMap<int, QByteArray> m_propertyNames;
    SubmitPolicy m_submitPolicy = ManualSubmit;
    int m_currentRow = -1;
};
