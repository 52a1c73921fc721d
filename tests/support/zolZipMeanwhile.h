#pragma once
// What another station writes between a package's files and its marks: `step` runs once,
// as the first zip whose name begins with `prefix` is made (the files are then written
// and their rows not yet marked). Installed for the helper's life.
#include "exchange/pellCompression.h"

#include <QString>
#include <functional>
#include <utility>

namespace zolTest {

class ZipMeanwhile : public pellZipEvents {
public:
    ZipMeanwhile(QString prefix, std::function<void()> step) : prefix_(std::move(prefix)), step_(std::move(step)) {
        pellCompression::setEvents(this);
    }
    ~ZipMeanwhile() override { pellCompression::setEvents(nullptr); }
    ZipMeanwhile(const ZipMeanwhile&) = delete;
    ZipMeanwhile& operator=(const ZipMeanwhile&) = delete;
    bool ran() const { return !step_; }
    void fileZipping(const QString& name, const QString& detail) override {
        if (step_ && name.startsWith(prefix_, Qt::CaseInsensitive)) std::exchange(step_, {})();
        pellZipEvents::fileZipping(name, detail);
    }

private:
    QString prefix_;
    std::function<void()> step_;
};

}  // namespace zolTest
