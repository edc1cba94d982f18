#pragma once

// The T-SQL tokenizer of the statement tree. Every token keeps its offsets and
// its line and column, so that the tree and its errors can point at the source.
// Comments and blanks only separate tokens.
#include "ado/embedded/tsql/TsqlError.h"

#include <QString>
#include <memory>
#include <vector>

namespace ado::embedded::tsql {

enum class TipoFicha : unsigned char {
    Fin,              // after the last token
    Palabra,          // a bare word: keyword, name or #temp
    NombreCorchetes,  // [name], texto without the brackets, ]] undone
    NombreComillas,   // "name", texto without the quotes, "" undone
    Cadena,           // 'text', '' undone
    CadenaN,          // N'text'
    Entero,           // 12
    Decimal,          // 1.5, .5, 1.
    Flotante,         // 1e5, 2.5E-3
    Binario,          // 0x1F (texto as written)
    Moneda,           // $12.50 (texto as written)
    Variable,         // @name
    Global,           // @@name
    Simbolo,          // operators and punctuation
};

struct Ficha {
    TipoFicha tipo = TipoFicha::Fin;
    QString texto;
    int inicio = 0;  // offsets into the source
    int fin = 0;
    Posicion pos;

    // A bare word equal to `palabra` (upper-case ASCII) without regard to case.
    bool es(const char* palabra) const;
    bool simbolo(const char* s) const;
    bool esNombre() const {
        return tipo == TipoFicha::NombreCorchetes || tipo == TipoFicha::NombreComillas ||
               tipo == TipoFicha::Palabra;
    }
};

// Reads `sql` one token at a time, so that the parser stops reading where the
// text first fails. Throws ErrorTsql for an unclosed string, name or comment
// (105, 113), an over-long name (103) or a character that starts no token (102).
// `sql` must outlive the reader.
class LectorTsql {
  public:
    explicit LectorTsql(const QString& sql);
    ~LectorTsql();
    Ficha siguiente();  // Fin at the end of the text, and again after it

  private:
    struct Estado;
    std::unique_ptr<Estado> e_;
};

// Every token of `sql`, the last one of type Fin.
std::vector<Ficha> tokenizarTsql(const QString& sql);

// True for the words SQL Server reserves; they cannot be bare names.
bool esReservadaTsql(QStringView palabra);

}  // namespace ado::embedded::tsql
