/*
 * Holds a lookup's rows in memory for a Qt view. Rows come from a recordset on the shared
 * connection, a batch at a time as the view calls fetchMore, or all at once from a list of option
 * lines. Three parallel vectors keep each row's values, its tick and its quantity, and agregarFila
 * is the only place that grows them. A paged lookup keeps its statement builder and the current
 * row limit. When a run has been read to its end and filled that limit, the statement runs again
 * for twice as many rows, and the rows already shown are skipped. buscar drives fetching for the
 * search helpers without ever starting a new run.
 */
#include "lookup/ModeloConsulta.h"

#include "ado/Recordset.h"
#include "db/DB_Dll.h"

#include <limits>

namespace lookup {

namespace {
// Rows read per fetchMore call, so even a paged run of thousands of rows opens with at most 200
// loaded.
constexpr int kFilasPorTanda = 200;
}

ModeloConsulta::ModeloConsulta(QObject* parent) : QAbstractTableModel(parent) {}

ModeloConsulta::~ModeloConsulta() = default;

void ModeloConsulta::abrirConsulta(const QString& sql) {
    // Cleared first so a plain query never pages; abrirPaginada sets it again after this call
    // returns.
    sentencia_ = nullptr;
    beginResetModel();
    filas_.clear();
    marcadas_.clear();
    cantidadesFila_.clear();
    nombres_.clear();
    ejecutar(sql);
    // When the new recordset did not open, the model gets no columns, and because canFetchMore
    // needs an open recordset it also gets no rows.
    if (rs_->State() == ado::adStateOpen) {
        auto fields = rs_->fields();
        for (int i = 0; i < fields.Count(); ++i) {
            nombres_ << fields.Item(i).Name();
        }
    }
    endResetModel();
}

void ModeloConsulta::abrirPaginada(std::function<QString(int filas)> sentencia, int filas) {
    abrirConsulta(sentencia(filas));
    // Stored only after the first run, because abrirConsulta clears it.
    sentencia_ = std::move(sentencia);
    limite_ = filas;
}

void ModeloConsulta::ejecutar(const QString& sql) {
    // Each run gets a fresh recordset, and the count of rows read from it starts over at zero.
    rs_ = std::make_unique<ado::Recordset>();
    leidasDelLimite_ = 0;
    db::principal().AbrirRecordset(sql, *rs_);
}

// True only for a paged lookup whose current run gave at least limite_ rows (rows skipped in
// siguientePagina included) and whose limit can still grow; once the limit is INT_MAX there is no
// larger run to ask for.
bool ModeloConsulta::quedanPaginas() const {
    // A run that came back short holds every row there is.
    return sentencia_ && leidasDelLimite_ >= limite_ && limite_ < std::numeric_limits<int>::max();
}

void ModeloConsulta::siguientePagina() {
    const int vistas = static_cast<int>(filas_.size());
    // Doubles the limit without overflowing: 200 becomes 400, while anything above INT_MAX/2
    // becomes INT_MAX.
    limite_ = limite_ > std::numeric_limits<int>::max() / 2 ? std::numeric_limits<int>::max()
                                                             : limite_ * 2;
    ejecutar(sentencia_(limite_));
    // The rows already shown come first again, in the same order.
    for (; leidasDelLimite_ < vistas && rs_->State() == ado::adStateOpen && !rs_->EOF_();
         ++leidasDelLimite_) {
        // Skipped rows count as read. With 200 rows shown, a 400-row run counts 200 here before
        // fetchMore reads the new rows, so quedanPaginas judges the whole run.
        rs_->MoveNext();
    }
}

void ModeloConsulta::mostrarOpciones(const QStringList& opciones, const QString& separador) {
    beginResetModel();
    // Dropping the recordset makes canFetchMore false, so option rows are all added here at once.
    rs_.reset();
    filas_.clear();
    marcadas_.clear();
    cantidadesFila_.clear();
    int columnas = 1;
    for (const QString& linea : opciones) {
        std::vector<QVariant> fila;
        const QStringList partes =
            separador.isEmpty() ? QStringList{linea} : linea.split(separador);
        for (const QString& p : partes) {
            fila.emplace_back(p);
        }
        columnas = std::max(columnas, static_cast<int>(fila.size()));
        agregarFila(std::move(fila));
    }
    nombres_.clear();
    // Columns are named Opcion, Columna2, Columna3 and so on: a line "a;b;c" split on ";" gives
    // three columns.
    nombres_ << QStringLiteral("Opcion");
    for (int i = 1; i < columnas; ++i) {
        nombres_ << QStringLiteral("Columna%1").arg(i + 1);
    }
    endResetModel();
}

void ModeloConsulta::agregarFila(std::vector<QVariant> fila) {
    // Keeps values, ticks and quantities the same length; every new row starts unticked with a
    // quantity of 1.
    filas_.push_back(std::move(fila));
    marcadas_.push_back(false);
    cantidadesFila_.emplace_back(1);
}

int ModeloConsulta::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(filas_.size());
}

int ModeloConsulta::columnCount(const QModelIndex& parent) const {
    // The quantity column, when used, sits after the last data column.
    return parent.isValid() ? 0 : static_cast<int>(nombres_.size()) + (cantidades_ ? 1 : 0);
}

QVariant ModeloConsulta::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const auto fila = static_cast<std::size_t>(index.row());
    // The quantity column is tested first because its index equals the number of names, which is
    // past every cell a row holds.
    if (index.column() == columnaCantidad()) {
        return (role == Qt::DisplayRole || role == Qt::EditRole) ? cantidadesFila_[fila]
                                                                 : QVariant();
    }
    if (role == Qt::CheckStateRole && casillas_ && index.column() == 0) {
        return marcadas_[fila] ? Qt::Checked : Qt::Unchecked;
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        return valor(index.row(), index.column());
    }
    return {};
}

QVariant ModeloConsulta::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) {
        // Vertical headers and other roles get the base class defaults; an unknown section gives
        // an empty name.
        return QAbstractTableModel::headerData(section, o, role);
    }
    if (section == columnaCantidad()) {
        return QStringLiteral("Cantidad");
    }
    return nombres_.value(section);
}

Qt::ItemFlags ModeloConsulta::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (casillas_ && index.column() == 0) {
        f |= Qt::ItemIsUserCheckable;
    }
    if (index.column() == columnaCantidad()) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

bool ModeloConsulta::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid()) {
        return false;
    }
    if (role == Qt::CheckStateRole && casillas_ && index.column() == 0) {
        // Ticks go through marcar so the view is told of the change.
        marcar(index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    if (role == Qt::EditRole && index.column() == columnaCantidad()) {
        bool ok = false;
        const double q = value.toDouble(&ok);
        // Negative or non-numeric entries are refused, while 0 is accepted.
        if (!ok || q < 0) {
            return false;  // a quantity must be a number; the old one stays
        }
        cantidadesFila_[static_cast<std::size_t>(index.row())] = q;
        emit dataChanged(index, index);
        return true;
    }
    return false;
}

void ModeloConsulta::marcar(int fila, bool on) {
    // at() throws on a row out of range rather than growing the vector.
    marcadas_.at(static_cast<std::size_t>(fila)) = on;
    const QModelIndex i = index(fila, 0);
    emit dataChanged(i, i, {Qt::CheckStateRole});
}

bool ModeloConsulta::canFetchMore(const QModelIndex& parent) const {
    if (parent.isValid() || !rs_) {
        return false;
    }
    const bool abierto = rs_->State() == ado::adStateOpen;
    // More is available while the current run has unread rows, or when that run is used up but a
    // larger run may still exist.
    return (abierto && !rs_->EOF_()) || (abierto && quedanPaginas());
}

void ModeloConsulta::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) {
        return;
    }
    // The current run is used up, so the next, larger run is opened and positioned past the rows
    // already shown; if it yields nothing new, no rows are added.
    if (rs_->EOF_()) {
        siguientePagina();
        if (rs_->State() != ado::adStateOpen || rs_->EOF_()) {
            return;
        }
    }
    std::vector<std::vector<QVariant>> tanda;
    auto fields = rs_->fields();
    // Reads one cell per named column, so each row's width matches the header.
    while (!rs_->EOF_() && static_cast<int>(tanda.size()) < kFilasPorTanda) {
        std::vector<QVariant> fila;
        fila.reserve(static_cast<std::size_t>(nombres_.size()));
        for (int c = 0; c < nombres_.size(); ++c) {
            fila.push_back(fields.Item(c).Value());
        }
        tanda.push_back(std::move(fila));
        rs_->MoveNext();
        // Counted so quedanPaginas can tell whether this run filled its limit.
        ++leidasDelLimite_;
    }
    const int primera = static_cast<int>(filas_.size());
    // The whole batch goes in as one insertion at the end, so the view is notified once per batch.
    beginInsertRows({}, primera, primera + static_cast<int>(tanda.size()) - 1);
    for (auto& f : tanda) {
        agregarFila(std::move(f));
    }
    endInsertRows();
}

int ModeloConsulta::columna(const QString& nombre) const {
    for (int i = 0; i < nombres_.size(); ++i) {
        // Only the requested name is trimmed; stored column names are compared as they are.
        if (nombres_[i].compare(nombre.trimmed(), Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

QVariant ModeloConsulta::valor(int fila, int columna) const {
    const auto& f = filas_.at(static_cast<std::size_t>(fila));
    // Columns out of range, including the -1 that columna returns, give an empty value instead of
    // throwing; a bad row still throws through at().
    return columna >= 0 && columna < static_cast<int>(f.size())
               ? f[static_cast<std::size_t>(columna)]
               : QVariant();
}

int ModeloConsulta::buscar(const std::function<bool(int fila)>& pred) {
    // Only among the rows of the current run: asking for more pages would read
    // the whole table looking for a key that is not there.
    const auto quedanEnRun = [this] {
        return rs_ && rs_->State() == ado::adStateOpen && !rs_->EOF_();
    };
    // Rows are tested in order from the first. Whenever the test reaches the end of the loaded
    // rows, batches are fetched from the current run until a new row appears or the run ends.
    for (int fila = 0;; ++fila) {
        while (fila >= rowCount() && quedanEnRun()) {
            fetchMore({});
        }
        if (fila >= rowCount()) {
            return -1;
        }
        if (pred(fila)) {
            return fila;
        }
    }
}

}  // namespace lookup
