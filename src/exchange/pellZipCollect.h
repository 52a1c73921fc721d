#pragma once
// The files a zip takes: found from the component's settings (or a listed zip's list), each
// judged by the bundle's rule, and held packed until the archive is written.
#include "exchange/pellZipShared.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace pellZip {

// The files a zip takes, packed: each is its folder (the files of a folder share one copy
// of the folder's text), its name (the characters of every name in one buffer) and its
// size as it was found; the name in the archive ("/" between folders) is made again from
// the path when the file is written. A bundle of 100,000 files holds little more than
// their names' characters.
class FilesToZip {
public:
    qsizetype size() const { return qsizetype(files_.size()); }
    bool isEmpty() const { return files_.empty(); }
    // `entry`: its name in the archive where that is not made from its path (blank: made).
    void add(QStringView folder, QStringView name, qint64 bytes, const QString& entry = {}) {
        if (folders_.isEmpty() || folders_.back() != folder) folders_.push_back(folder.toString());
        files_.push_back({quint32(folders_.size() - 1), quint32(names_.append(name)), bytes,
                          entry.isEmpty() ? -1 : qint32(entries_.size())});
        if (!entry.isEmpty()) entries_ << entry;
    }
    QString path(qsizetype i) const {
        const File& f = files_[size_t(i)];
        const QString& folder = folders_.at(f.folder);
        const QStringView name = names_.at(f.name);
        QString path;
        path.reserve(folder.size() + name.size());
        return path.append(folder).append(name);
    }
    qsizetype pathLength(qsizetype i) const {
        const File& f = files_[size_t(i)];
        return folders_.at(f.folder).size() + names_.at(f.name).size();
    }
    qint64 bytes(qsizetype i) const { return files_[size_t(i)].bytes; }
    QString entryName(qsizetype i) const;

private:
    struct File {
        quint32 folder, name;
        qint64 bytes;
        qint32 entry = -1;  // its own entry name in entries_; -1: made from the path
    };
    QStringList folders_, entries_;
    rk_FileSearch::PackedNames names_;
    std::vector<File> files_;
};

// Collects the files the component's settings name, in a fixed order. With `takeList` the
// list of files to process is used up (a listed zip's list is made afresh for every zip),
// so that a bundle's names are not held twice while the archive is written.
FilesToZip collectFiles(const QStringList& skipPaths, bool takeList);

}  // namespace pellZip
