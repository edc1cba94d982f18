#pragma once

#include <QString>
#include <vector>

namespace ado {

// One entry of a connection's Errors collection: the ADO number, the server's
// message, its native number and SQLSTATE, and the provider that reported it.
struct Error {
    long Number = 0;
    QString Description;
    long NativeError = 0;
    QString SQLState;
    QString Source;
};

class Errors {
  public:
    int Count() const { return static_cast<int>(items_.size()); }
    const Error& Item(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    void Clear() { items_.clear(); }
    void Append(Error e) { items_.push_back(std::move(e)); }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

  private:
    std::vector<Error> items_;
};

}  // namespace ado
