// zolFwr: starts Qt and exits cleanly; its start-up and windows arrive with their modules.
#include <QApplication>
#include <QCoreApplication>
#include <QStringList>
#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    // "--self-check" starts the Qt core only, so it runs on a machine with no display.
    bool selfCheck = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--self-check") == 0) selfCheck = true;
    std::unique_ptr<QCoreApplication> app;
    if (selfCheck) app = std::make_unique<QCoreApplication>(argc, argv);
    else app = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zolFwr"));
    return 0;
}
