#pragma once

#include "schema/dialogframe.h"

#include <QString>

class QComboBox;
class QFrame;
class QLabel;
class QTableWidget;
class RoundRectangle;

// The relation editor: every relation of the database open in one main window, the
// ones read from its foreign keys beside the user-defined ones, with pick lists to
// add user-defined relations between one or two fields of two tables and a way to
// remove them. The user-defined ones are the file's stored relations as they are
// when the editor opens. Only OK writes: it applies the additions and removals
// made here to the stored relations as they are then, so that what another
// window's editor stored meanwhile stays, and the main window's relation list
// takes the file's stored relations anew.
//
// Each opening is a new editor, bound to its own main window by a guarded pointer;
// should that window close meanwhile, or have no connected file, OK behaves as
// Cancel.
class WindowRelationEditor : public DialogFrame
{
    Q_OBJECT

public:
    static void ShowMe(WindowDelvorant* mainWindow, const QString& table);

    explicit WindowRelationEditor(WindowDelvorant* window);
    ~WindowRelationEditor() override;

    // Columns of the relation list; the owner is kept with the row, not shown.
    enum Column { SourceTable, SourceField1, SourceField2, Equals, RelationTable,
                  RelationField1, RelationField2 };

    QTableWidget* ListboxRelations() const { return listboxRelations_; }
    QComboBox* PopupMenuSourceTable() const { return popupMenuSourceTable_; }
    QComboBox* PopupMenuSourceField1() const { return popupMenuSourceField1_; }
    QComboBox* PopupMenuSourceField2() const { return popupMenuSourceField2_; }
    QComboBox* PopupMenuRelationTable() const { return popupMenuRelationTable_; }
    QComboBox* PopupMenuRelationField1() const { return popupMenuRelationField1_; }
    QComboBox* PopupMenuRelationField2() const { return popupMenuRelationField2_; }
    QPushButton* PushButton4() const { return helpButton(); }
    QPushButton* BevelButtonDeleteRecord() const { return bevelButtonDeleteRecord_; }
    QPushButton* BevelButtonNewRecord() const { return bevelButtonNewRecord_; }

    // The owner column of a row: the database file that owns a user-defined
    // relation, empty for one read from a foreign key.
    QString owner(int row) const;

    // Refill one side's field pick lists from the table's fields.
    void LoadFieldsSource(const QString& table);
    void LoadFieldsRelation(const QString& table);

    void BevelButtonNewRecord_Action();
    void BevelButtonDeleteRecord_Action();
    // Backspace or Delete on a user-defined row removes it; true when consumed.
    bool ListboxRelations_KeyDown(const QString& key);

protected:
    void PushButton1_Action() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill(const QString& table);
    void loadFields(QComboBox* field1, QComboBox* field2, const QString& table,
                    const QString& place);
    void appendRow(const QStringList& cells, const QString& owner);
    bool paintCell(QPainter& g, const QRect& cell, int row, const QString& text);

    QTableWidget* listboxRelations_ = nullptr;
    QComboBox* popupMenuSourceTable_ = nullptr;
    QComboBox* popupMenuSourceField1_ = nullptr;
    QComboBox* popupMenuSourceField2_ = nullptr;
    QComboBox* popupMenuRelationTable_ = nullptr;
    QComboBox* popupMenuRelationField1_ = nullptr;
    QComboBox* popupMenuRelationField2_ = nullptr;
    QPushButton* bevelButtonDeleteRecord_ = nullptr;
    QPushButton* bevelButtonNewRecord_ = nullptr;
    // The file's stored relation records when the editor opened.
    QStringList storedAtOpen_;
    QFrame* separator1_ = nullptr;
    RoundRectangle* roundRectangle1_ = nullptr;
    RoundRectangle* roundRectangle2_ = nullptr;
    Qt::SortOrder sortOrder_ = Qt::DescendingOrder;
};
