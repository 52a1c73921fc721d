#pragma once
// A run-time error in the original language's sense: a number and a description that
// the caller's own error handling reads. Routines whose rules say they "raise" an error
// to their caller throw this; everything else reports through its result.
#include <QString>
#include <exception>
#include <string>

class zolRuntimeError : public std::exception {
public:
    zolRuntimeError(int number, QString description, QString source = {})
        : number_(number), description_(std::move(description)), source_(std::move(source)),
          what_(description_.toStdString()) {}
    int number() const noexcept { return number_; }
    const QString& description() const noexcept { return description_; }
    const QString& source() const noexcept { return source_; }
    const char* what() const noexcept override { return what_.c_str(); }

    // The numbers the system's rules refer to.
    static constexpr int kOverflow = 6;
    static constexpr int kTypeMismatch = 13;
    static constexpr int kBadFileNameOrNumber = 52;
    static constexpr int kFileNotFound = 53;

    static zolRuntimeError overflow(const QString& source = {}) { return {kOverflow, QStringLiteral("Overflow"), source}; }

private:
    int number_;
    QString description_;
    QString source_;
    std::string what_;
};
