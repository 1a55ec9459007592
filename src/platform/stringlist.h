#pragma once

#include <QString>
#include <QStringList>

// A list of texts used from index 1: element 0 always holds the empty text and is
// never shown, and a lookup counts as found only above 0. Keeping the rule in one
// type spares every caller the index arithmetic.
class StringList
{
public:
    StringList() : items_{QString()} {}

    // Back to element 0 alone.
    void reset() { items_ = QStringList{QString()}; }

    void append(const QString& text) { items_.append(text); }

    // Index of the last element; 0 when the list holds only element 0.
    int lastIndex() const { return int(items_.size()) - 1; }
    // Number of entries above element 0.
    int count() const { return lastIndex(); }
    bool isEmpty() const { return count() == 0; }

    // Text at an index; any index outside the list reads as the empty text.
    QString at(int index) const
    {
        return index >= 0 && index < items_.size() ? items_.at(index) : QString();
    }
    QString operator[](int index) const { return at(index); }
    void set(int index, const QString& text)
    {
        if (index > 0 && index < items_.size())
            items_[index] = text;
    }
    void removeAt(int index)
    {
        if (index > 0 && index < items_.size())
            items_.removeAt(index);
    }

    // Position of the text, compared without regard to letter case unless told
    // otherwise; -1 when absent. Only an answer above 0 counts as found.
    int indexOf(const QString& text, Qt::CaseSensitivity cs = Qt::CaseInsensitive) const
    {
        for (int i = 0; i < items_.size(); ++i)
            if (QString::compare(items_.at(i), text, cs) == 0)
                return i;
        return -1;
    }
    bool contains(const QString& text, Qt::CaseSensitivity cs = Qt::CaseInsensitive) const
    {
        return indexOf(text, cs) > 0;
    }

    // The entries from index 1 on, without element 0.
    QStringList entries() const { return items_.mid(1); }
    const QStringList& raw() const { return items_; }

    bool operator==(const StringList& other) const { return items_ == other.items_; }

private:
    QStringList items_;
};
