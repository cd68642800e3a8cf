#include "app/FileList.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include <filesystem>

#include "convert/files/AtomicWrite.h"

namespace konwpl {

namespace {

template <class T>
int Compare(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Home and End go to the first and the last file, as in every list of files; in a table they
// would go to the first and the last column of the current row.
class FileListView : public QTableView {
public:
    using QTableView::QTableView;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        if (action != MoveHome && action != MoveEnd) {
            return QTableView::moveCursor(action, modifiers);
        }
        const QModelIndex current = currentIndex();
        const QModelIndex row = QTableView::moveCursor(action, modifiers | Qt::ControlModifier);
        return current.isValid() && row.isValid() ? row.siblingAtColumn(current.column()) : row;
    }
};

}  // namespace

FolderFiles::FolderFiles(QFileSystemModel* files, QObject* parent)
    : QSortFilterProxyModel(parent), files_(files) {
    setSourceModel(files);
    setDynamicSortFilter(true);
}

QModelIndex FolderFiles::ShowFolder(const QString& path) {
    files_->setRootPath(path);
    shown_ = files_->index(path);
    invalidateFilter();
    sort(kNameColumn, Qt::AscendingOrder);
    return mapFromSource(files_->index(path));
}

QString FolderFiles::FilePath(const QModelIndex& row) const {
    return files_->filePath(mapToSource(row));
}

int FolderFiles::CompareByColumn(const QModelIndex& a, const QModelIndex& b) const {
    switch (a.column()) {
        case kSizeColumn:
            return Compare(files_->size(a), files_->size(b));
        case kTypeColumn:
            return QString::compare(files_->type(a), files_->type(b), Qt::CaseInsensitive);
        case kDateColumn:
            return Compare(files_->lastModified(a), files_->lastModified(b));
        default:
            return QString::compare(files_->fileName(a), files_->fileName(b), Qt::CaseInsensitive);
    }
}

// The files of the folder shown, without the files that a conversion keeps beside its
// destination while it writes it (its lock is there as long as a question is open).
bool FolderFiles::filterAcceptsRow(int row, const QModelIndex& parent) const {
    if (parent != shown_) {
        return true;
    }
    const QModelIndex entry = files_->index(row, kNameColumn, parent);
    return !files_->isDir(entry) &&
           !IsSideFile(std::filesystem::path(files_->fileName(entry).toStdU16String()));
}

bool FolderFiles::lessThan(const QModelIndex& a, const QModelIndex& b) const {
    return CompareByColumn(a, b) < 0;
}

FolderFiles* ModelOf(const QTableView* list) {
    return static_cast<FolderFiles*>(list->model());
}

QTableView* NewFileList(QWidget* parent, const char* name) {
    auto* list = new FileListView(parent);
    list->setObjectName(QLatin1String(name));
    auto* files = new QFileSystemModel(list);
    files->setObjectName(QLatin1String(name) + QLatin1String("Files"));
    files->setFilter(QDir::Files | QDir::AllDirs | QDir::Hidden | QDir::System |
                     QDir::NoDotAndDotDot);
    files->setNameFilterDisables(false);
    files->setReadOnly(true);
    list->setModel(new FolderFiles(files, list));

    list->setShowGrid(true);
    list->setWordWrap(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab goes on to the next control. Moving from cell to cell inside a list of whole rows
    // would only replace the selection at every step, and the keyboard would never leave it.
    list->setTabKeyNavigation(false);
    list->setSortingEnabled(false);
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 4);
    QHeaderView* header = list->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setStretchLastSection(true);

    QPalette palette = list->palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    }
    list->setPalette(palette);
    return list;
}

void ShowFolder(QTableView* list, const QString& folder) {
    list->selectionModel()->clear();
    list->setRootIndex(ModelOf(list)->ShowFolder(QFileInfo(folder).absoluteFilePath()));
}

}  // namespace konwpl
