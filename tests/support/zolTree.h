#pragma once
// What a folder holds, to compare before and after a step that must leave it as it was:
// every file and folder under it (hidden ones and links too), by relative path, each file
// with its bytes, a folder as "folder", a link as "link to <target>" (not followed).
#include "zolTest.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <map>

inline std::map<QString, QByteArray> treeOf(const QString& root) {
    std::map<QString, QByteArray> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f = it.nextFileInfo();
        tree[QDir(root).relativeFilePath(f.filePath())] = f.isSymLink() ? "link to " + f.symLinkTarget().toUtf8()
                                                          : f.isDir()    ? QByteArray("folder")
                                                                         : zolTest::readAll(f.filePath());
    }
    return tree;
}
