#pragma once

// Writes a tree back as T-SQL in one normalised form: keywords in upper case,
// one blank between words, names quoted as they were written, AS before every
// alias. Parsing the text it writes gives the same tree.
#include "ado/embedded/tsql/TsqlArbol.h"

#include <QString>

namespace ado::embedded::tsql {

struct OrdenItem;

class Impresora {
  public:
    Impresora& operator<<(const char* s) {
        texto_ += QLatin1String(s);
        return *this;
    }
    Impresora& operator<<(const QString& s) {
        texto_ += s;
        return *this;
    }
    Impresora& operator<<(QChar c) {
        texto_ += c;
        return *this;
    }
    Impresora& operator<<(const Identificador& n);
    Impresora& operator<<(const NombreObjeto& n);
    Impresora& operator<<(const TipoDato& t);
    Impresora& operator<<(const Nodo& n) {
        n.imprimir(*this);
        return *this;
    }

    // 'text' with quotes doubled.
    void cadena(const QString& s);
    void nombres(const std::vector<Identificador>& n);  // a, b, c
    void palabras(const std::vector<QString>& p);        // a, b, c
    template <class T>
    void lista(const T& nodos) {
        bool primero = true;
        for (const auto& n : nodos) {
            if (!primero) {
                texto_ += QLatin1String(", ");
            }
            primero = false;
            n->imprimir(*this);
        }
    }
    void orden(const std::vector<OrdenItem>& items);

    const QString& texto() const { return texto_; }

  private:
    QString texto_;
};

// The text of one node.
QString imprimirTsql(const Nodo& n);

}  // namespace ado::embedded::tsql
