#pragma once

// The T-SQL tokenizer: words, [bracketed] and "quoted" names, 'strings' and
// N'strings', numbers (with the binary 0x1F and money $1.50 constants among
// them), @variables, symbols. Comments and blanks only separate
// tokens; every token keeps its place in the source so that statements can be
// cut out of a batch exactly as they were sent.
#include <QString>
#include <string>
#include <vector>

namespace ado::embedded {

enum class Clase { Palabra, Nombre, Cadena, Numero, Variable, Simbolo };

struct Token {
    Clase clase = Clase::Simbolo;
    QString texto;   // words and symbols as written; names and strings unquoted
    int inicio = 0;  // offsets into the source
    int fin = 0;
    bool unicode = false;  // N'...'

    bool es(const char* palabra) const;  // a word, compared without regard to case
    bool simbolo(char c) const {
        return clase == Clase::Simbolo && texto.size() == 1 && texto[0] == QLatin1Char(c);
    }
    // A name: a word that is not a reserved keyword, or a bracketed/quoted name.
    bool esNombre() const;
};

// Thrown for text that cannot be tokenized (an unclosed string, bracket or comment).
struct ErrorLexico {
    QString cerca;  // the text near the fault, as SQL Server names it
    bool sinCerrar = false;
};

std::vector<Token> tokenizar(const QString& sql);

// True for the words that T-SQL reserves (they cannot be bare names).
bool esReservada(QStringView palabra);

// A set of upper-case ASCII words looked up without regard to case and without
// allocating: the translator asks it for nearly every token.
class ConjuntoPalabras {
  public:
    ConjuntoPalabras(std::initializer_list<const char*> palabras);
    bool contiene(QStringView palabra) const;

  private:
    std::vector<std::string> palabras_;  // sorted
};

}  // namespace ado::embedded
