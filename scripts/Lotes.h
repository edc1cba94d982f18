#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace scripts {

// Whether `texto` holds `minusculas` (ASCII) with letters in any case: every
// line and batch of a script is checked (platform::ContieneTexto).
bool contieneAscii(QStringView texto, QLatin1StringView minusculas);

// One batch of the batch mode: its text, its place in the script and where its
// lines lie in the file (from the first to past the last line that it keeps),
// so that a later pass can read it again instead of keeping it in memory.
struct Lote {
    int indice = 0;
    QString texto;  // every kept line followed by CR LF
    qint64 inicio = 0;
    qint64 fin = 0;
};

// Batch mode over a script read line by line: a line whose trimmed text is "GO"
// (any case) or "/" closes the current batch; blank lines are dropped; every
// other line is kept followed by CR LF. There is always a last (possibly empty)
// batch.
class CortadorLotes {
  public:
    // Takes one line and the byte offsets where it starts and where the next one
    // starts; returns the batch that it closed, if any.
    std::optional<Lote> agregarLinea(const QString& linea, qint64 inicio, qint64 fin);
    // The batch still open at the end of the file.
    Lote terminar();
    int indiceActual() const { return actual_.indice; }

  private:
    Lote actual_;
    bool conLineas_ = false;
};

// A batch's text from its lines, as CortadorLotes keeps them (blank lines and
// batch ends are never among them).
void agregarLineaDeLote(QString& lote, const QString& linea);

// Statement mode: lines gather into one statement until a line beginning with
// "IF NOT EXISTS" (not the first line of the file) starts the next; "GO" lines
// are dropped. The finished statement comes back with every CR and LF removed, so
// its lines are joined with nothing between them.
class UnidorSentencias {
  public:
    // True for a line that is run on its own at once (an INSERT without a
    // temporary table); sentenciaInsert() gives the text from INSERT INTO on.
    static bool esLineaInsert(const QString& linea);
    static QString sentenciaInsert(const QString& linea);

    // Takes one line that is not an INSERT line; returns the statement that it
    // ended, if any (blank statements are not returned).
    std::optional<QString> agregarLinea(const QString& linea);
    // The statement still open at the end of the file, if not blank.
    std::optional<QString> terminar();

  private:
    static QString unir(const QString& texto);
    QString actual_;
    bool primeraLinea_ = true;
};

}  // namespace scripts
