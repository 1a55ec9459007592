#pragma once

#include <QByteArray>
#include <QMimeData>
#include <QStringList>

// The data of a table dragged from a schema list: the table drag record of the
// private type "SQlite.Delvorant". It is offered to this program's own windows
// only: it lists no format, so no other program sees anything to take, and our
// schema lists read the record from the object itself.
class TableDragData : public QMimeData
{
    Q_OBJECT

public:
    explicit TableDragData(const QByteArray& record) : record_(record) {}

    QByteArray record() const { return record_; }

    QStringList formats() const override { return {}; }
    bool hasFormat(const QString&) const override { return false; }

private:
    QByteArray record_;
};
