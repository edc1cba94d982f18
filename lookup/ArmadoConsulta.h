#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// How a lookup's query is built from a table name (or a ready SELECT), the mask
// file and the table's own columns. Plain text in, plain text out, so every rule
// is tested without a dialog.
namespace lookup {

struct PedidoConsulta {
    QString consulta;           // a SELECT statement or a table name
    QString Where;              // an extra condition (in and out)
    QString CampoBusqueda;      // the column searched and ordered by (in and out)
    QString SentenciaOpcional;  // a complete statement that replaces the built one
};

// A query the engine built itself (from a mask or the table's columns), in
// parts, so that a search can ask the server for the rows that match instead of
// looking among the rows already shown.
struct PartesConsulta {
    QString columnas;   // "A,B" or " * "
    QString origen;     // the table or view, with its hint when it has one
    QString condicion;  // the lookup's own condition (may be empty)
    QString campo;      // the search and order column (empty: no search)

    bool buscable() const { return !origen.isEmpty() && !campo.trimmed().isEmpty(); }
};

struct ConsultaArmada {
    QString sql;
    QString Where;
    QString CampoBusqueda;
    // The mask names a single column and no search column was given: the
    // lookup must end with "Debe configurar la consulta para esta tabla".
    bool sinConfigurar = false;
    // Why the lookup cannot be built safely (a mask file that others can write,
    // a mask condition that is more than a condition); the lookup ends with it.
    QString rechazo;
    PartesConsulta partes;  // empty for a ready SELECT or an optional statement
};

// The pattern of LIKE that finds `texto` at the start of a value (anywhere in
// it when `contiene`): quotes doubled and LIKE's own wildcards taken literally,
// so the operator's "50%" looks for "50%". Returns the whole literal, N'...'.
QString PatronLike(const QString& texto, bool contiene);

// The statement that shows the first `filas` rows of `partes` whose search
// column matches `texto` (every row when it is empty), in the search column's
// order.
QString SentenciaBusqueda(const PartesConsulta& partes, const QString& texto, bool contiene,
                          int filas);

struct FuentesConsulta {
    int filas = 1000;           // the row limit ("TopConsArt", 1000 when 0)
    bool usarMascaras = false;  // gUsarMascarasConsultas
    QString rutaMascaras;       // gRutaMascaraConsultas
    // The table's column names in order ("select top 1 * from <table>"); empty
    // when the table cannot be read.
    std::function<QStringList(const QString& tabla)> camposDeTabla;
};

// " (" + Where + ") " unless it is empty, a single character or already opens
// with "(".
QString CondicionPreparada(const QString& Where);

// The row limit from the text of "TopConsArt": its numeric value; 1000 when it
// is 0, not a number, or outside 1...2,147,483,647 (what TOP accepts).
int LimiteFilas(const QString& topConsArt);

ConsultaArmada ArmarConsulta(const PedidoConsulta& pedido, const FuentesConsulta& fuentes);

// The column list and search column built from a table's fields: ID and the two
// audit date columns are left out (except for the two tables that search by
// them), each kept field goes in front of the list, and DESCRIPCION, NOMBRE or
// DETALLE (else the first field kept) becomes the search column.
struct ColumnasDeTabla {
    QString lista;  // "C,B,A" or " * "
    QString campoBusqueda;
};
ColumnasDeTabla ColumnasDesdeCampos(const QString& tabla, const QStringList& campos,
                                    const QString& campoBusqueda);

}  // namespace lookup
