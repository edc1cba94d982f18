#pragma once

#include <QString>
#include <exception>
#include <string>

namespace platform {

// The run-time error of the whole program: the original's error number, its
// description and the source that raised it, plus the native code a database
// provider attached (0 when none). Thrown by every layer; trapped by ErrorTrap
// and the reporters, which show it to the operator.
class RunError : public std::exception {
  public:
    RunError() = default;
    RunError(long number, QString description, QString source = {}, long nativeError = 0)
        : number_(number),
          description_(std::move(description)),
          source_(std::move(source)),
          nativeError_(nativeError),
          what_(description_.toStdString()) {}

    long number() const { return number_; }
    const QString& description() const { return description_; }
    const QString& source() const { return source_; }
    long nativeError() const { return nativeError_; }
    const char* what() const noexcept override { return what_.c_str(); }

  private:
    long number_ = 0;
    QString description_;
    QString source_;
    long nativeError_ = 0;
    std::string what_;
};

// Numbers of the original runtime that callers test for.
namespace err {
constexpr long kInvalidCall = 5;  // invalid procedure call or argument
constexpr long kFileNotFound = 53;
constexpr long kPathNotFound = 76;
constexpr long kPermissionDenied = 70;
constexpr long kTypeMismatch = 13;
constexpr long kOverflow = 6;
constexpr long kDeviceIO = 57;
}  // namespace err

}  // namespace platform
