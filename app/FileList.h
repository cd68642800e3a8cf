// The file lists of the main window: the files of one folder in a report view, hidden and system
// files included, no folders, several rows selectable, sorted by a column the user clicks. The
// list follows its folder by itself as files come and go.
#pragma once

#include <QFileSystemModel>
#include <QPersistentModelIndex>
#include <QSortFilterProxyModel>
#include <QString>

class QTableView;
class QWidget;

namespace konwpl {

// The lists' columns as the file system model gives them.
enum ListColumn { kNameColumn = 0, kSizeColumn = 1, kTypeColumn = 2, kDateColumn = 3 };

// The rows of a file list: the files of the folder its file system model is rooted in, except
// konwpl's own side files (IsSideFile), which are never the user's to select. The model itself
// keeps the folders on the way there (were they filtered out of it, the list would lose its
// place whenever the model re-read a parent folder); they are never rows of the list. Rows are
// ordered by CompareByColumn, and stay in that order as files come and go.
class FolderFiles : public QSortFilterProxyModel {
public:
    FolderFiles(QFileSystemModel* files, QObject* parent);

    QFileSystemModel* files() const { return files_; }

    // Fills the list anew with the files of `path`, in the order of their names; returns the
    // folder as the list's root.
    QModelIndex ShowFolder(const QString& path);

    // The full path of the file in `row` of the list.
    QString FilePath(const QModelIndex& row) const;

    // Names and types as text without regard to case, sizes as numbers, dates as points in
    // time: negative when a comes first, 0 when the two are equal, positive when b comes first.
    int CompareByColumn(const QModelIndex& a, const QModelIndex& b) const;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;
    bool lessThan(const QModelIndex& a, const QModelIndex& b) const override;

private:
    QFileSystemModel* files_;
    QPersistentModelIndex shown_;
};

FolderFiles* ModelOf(const QTableView* list);

// A report view of the files of one folder: grid lines, whole rows selected, several at once
// with Ctrl and Shift. From the keyboard: the arrows select one row, Home and End the first
// and the last, Shift with them a run of rows, Ctrl with them moves without selecting and
// Ctrl+Space takes a row in or out; Tab leaves the list for the next control. The selection
// stays visible when the list loses the focus, so that the user sees what a button will take.
QTableView* NewFileList(QWidget* parent, const char* name);

// Shows the files of `folder` in the list, with nothing selected.
void ShowFolder(QTableView* list, const QString& folder);

}  // namespace konwpl
