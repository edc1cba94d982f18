#pragma once

#include <QString>
#include <vector>

namespace ado {

// One entry of a connection's Errors collection: the ADO number, the server's
// message, its native number and SQLSTATE, and the provider that reported it;
// then what SQL Server says of every message it sends: its severity (class
// 0-25; 10 and below is only information), its state, the line of the batch
// or procedure it came from (0 when unknown) and that procedure's name.
struct Error {
    long Number = 0;
    QString Description;
    long NativeError = 0;
    QString SQLState;
    QString Source;
    int Severidad = 0;
    int Estado = 1;
    int Linea = 0;
    QString Procedimiento{};
};

// The first severity SQL Server counts as an error; below it a message is
// information (PRINT, RAISERROR with 0-10, sp_rename's caution).
constexpr int kSeveridadError = 11;

// Whether an entry is an error (a failure) rather than information: a server
// error of severity 11 or above, or an entry carrying an ADO error number
// (the error a provider raised). Providers give informational entries the
// number 0.
inline bool esError(const Error& e) {
    return e.Severidad >= kSeveridadError || e.Number != 0;
}

class Errors {
  public:
    int Count() const { return static_cast<int>(items_.size()); }
    const Error& Item(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    void Clear() { items_.clear(); }
    void Append(Error e) { items_.push_back(std::move(e)); }

    // The first entry that is an error (esError), or null when every entry is
    // information: what a caller that checks Errors for a failure looks at.
    const Error* primerError() const {
        for (const Error& e : items_) {
            if (esError(e)) {
                return &e;
            }
        }
        return nullptr;
    }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

  private:
    std::vector<Error> items_;
};

}  // namespace ado
