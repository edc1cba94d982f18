#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace scripts {

// The lines of a script text: CR LF, LF and CR all end a line; a final line end
// adds no empty line.
QStringList lineasDe(const QString& texto);

// Whether `texto` holds `minusculas` (ASCII) with letters in any case: every
// line and batch of a script is checked (platform::ContieneTexto).
bool contieneAscii(QStringView texto, QLatin1StringView minusculas);

// Batch mode: a line whose trimmed text is "GO" (any case) or "/" closes the
// current batch; blank lines are dropped; every other line is kept followed by
// CR LF. There is always at least one (possibly empty) batch.
class DivisorLotes {
  public:
    void agregarLinea(const QString& linea);
    const QStringList& lotes() const { return lotes_; }
    QStringList& lotes() { return lotes_; }

  private:
    QStringList lotes_{QString()};
};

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
