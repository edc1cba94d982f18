#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace ado {
class Recordset;
}

// The rows of a lookup for the list dialog's grid. Rows come from the recordset
// as the view asks for them (canFetchMore/fetchMore), so a large result opens at
// once; options and file lines are shown one per row. Optional check boxes in
// the first column and a quantity column at the end.
namespace lookup {

class ModeloConsulta : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit ModeloConsulta(QObject* parent = nullptr);
    ~ModeloConsulta() override;

    // Runs `sql` on the shared connection. Throws platform::RunError.
    void abrirConsulta(const QString& sql);
    // Runs `sentencia(filas)`, the statement for the first `filas` rows. When
    // the operator scrolls past the last row and that run filled its limit, the
    // statement runs again for twice as many rows and the rows beyond those
    // shown are added. Throws platform::RunError.
    void abrirPaginada(std::function<QString(int filas)> sentencia, int filas);
    // One row per option; with a separator, each part of a line in a column.
    void mostrarOpciones(const QStringList& opciones, const QString& separador = {});

    void setCasillas(bool on) { casillas_ = on; }
    void setCantidades(bool on) { cantidades_ = on; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The index of a column by name (case-insensitive), -1 when absent.
    int columna(const QString& nombre) const;
    QVariant valor(int fila, int columna) const;
    // Fetches until a row satisfies `pred` (or the rows of the current run end,
    // without asking for another page); its number or -1.
    int buscar(const std::function<bool(int fila)>& pred);

    bool marcada(int fila) const { return marcadas_.at(static_cast<std::size_t>(fila)); }
    void marcar(int fila, bool on);
    QVariant cantidad(int fila) const { return cantidadesFila_.at(static_cast<std::size_t>(fila)); }

  private:
    int columnaCantidad() const { return cantidades_ ? static_cast<int>(nombres_.size()) : -1; }
    void agregarFila(std::vector<QVariant> fila);
    void ejecutar(const QString& sql);
    bool quedanPaginas() const;
    void siguientePagina();

    std::unique_ptr<ado::Recordset> rs_;
    std::function<QString(int filas)> sentencia_;
    int limite_ = 0;
    int leidasDelLimite_ = 0;  // rows read from the current run
    QStringList nombres_;
    std::vector<std::vector<QVariant>> filas_;
    std::vector<bool> marcadas_;
    std::vector<QVariant> cantidadesFila_;
    bool casillas_ = false;
    bool cantidades_ = false;
};

}  // namespace lookup
