#pragma once

// The translation of SQL Server's arithmetic: as the translator writes an
// expression, the operands of + - & | ^ at each nesting level and of * / % within
// each term are cut out of the text written so far and folded from the left
// into calls of the engine's functions (qx_suma, qx_resta, qx_producto,
// qx_cociente, qx_resto), so that SQLite's binary arithmetic never touches a
// value. Where an operand's type is known (a literal, a CAST, a column, an
// inner operation) its code goes with it, so the result has SQL Server's type.
#include "ado/embedded/Tipos.h"
#include "ado/embedded/valores/Aritmetica.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace ado::embedded {

class CadenasAritmeticas {
  public:
    // The types of the texts written so far, shared by the chains of one
    // statement's translation.
    using Tipos = QHash<QString, valores::TipoNumero>;
    // `tipoExterno` answers for operands the chains cannot type themselves
    // (columns); it may be empty.
    CadenasAritmeticas(Tipos& tipos,
                       std::function<valores::TipoNumero(const QString&)> tipoExterno);

    // A "(" or CASE was written: a new level starts at `pos` of the output.
    void abrirNivel(int pos);
    // Before ")" or END: the level's chains are folded and the level ends.
    void cerrarNivel(QString& out);
    // A token that ends operands (",", "=", AND, THEN...): the level's chains
    // are folded; `empezar` then says where the next ones begin.
    void delimitar(QString& out);
    void empezar(int pos);
    // A binary + - & | ^ (`op`), or * / %, at the end of `out`.
    void aditivo(QString& out, QChar op);
    void multiplicativo(QString& out, QChar op);
    // The end of the range: every level folded.
    void terminar(QString& out);

    // Answers for a written operand's text type (a literal, a variable, a
    // column, a REPLICATE or a conversion), so that a join of sized texts
    // stops where SQL Server's result type does: 8000 bytes, 4000 nvarchar
    // characters. Unknown (an empty TipoSql) leaves the join uncut.
    void tiposTexto(std::function<TipoSql(const QString&)> tipoTexto) {
        tipoTexto_ = std::move(tipoTexto);
    }

    // The type of a text the translator wrote (CAST, CONVERT).
    void registrar(const QString& texto, valores::TipoNumero tipo);
    valores::TipoNumero tipoDe(QString operando) const;

  private:
    struct Corte {
        int pos;
        QChar op;
    };
    struct Nivel {
        int inicio = 0;
        int inicioTermino = 0;
        std::vector<Corte> cortes;
        std::vector<Corte> cortesMul;
    };

    void cerrarTermino(QString& out);
    void cerrarSumas(QString& out);
    // The operands between `inicio` and the end of `out`, cut at `cortes`.
    static QStringList operandos(const QString& out, int inicio, const std::vector<Corte>& cortes);
    QString llamada(const char* funcion, const QString& a, const QString& b, valores::Operacion op);
    QString suma(QStringList sumandos);
    // SQL Server's & | ^ (qx_bits): integers only, 402 for other types.
    QString bits(const QString& a, const QString& b, QChar op);

    // The characters a join of `sumandos` keeps, when all are texts of sized
    // types whose lengths add up past what the result's type holds.
    std::optional<int> topeTextos(const QStringList& sumandos) const;

    std::function<valores::TipoNumero(const QString&)> tipoExterno_;
    std::function<TipoSql(const QString&)> tipoTexto_;
    std::vector<Nivel> niveles_{Nivel{}};
    Tipos& tipos_;
};

// Whether the first parenthesis of the written SQL `s` (outside its quoted
// texts) closes at its very end: "f(a) + g(b)" is two operands, "f(a, g(b))" one call.
bool primerParentesisCierraAlFinal(const QString& s);

}  // namespace ado::embedded
