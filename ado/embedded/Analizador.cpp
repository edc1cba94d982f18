#include "ado/embedded/Analizador.h"

#include "ado/embedded/ErroresNativos.h"

#include <algorithm>

namespace ado::embedded {

namespace {

bool esInicio(const Token& t) {
    static const ConjuntoPalabras inicios{
        "SELECT",  "INSERT",    "UPDATE", "DELETE",   "CREATE",    "ALTER", "DROP",     "EXEC",
        "EXECUTE", "BEGIN",     "COMMIT", "ROLLBACK", "IF",        "ELSE",  "SET",      "DECLARE",
        "PRINT",   "RAISERROR", "USE",    "TRUNCATE", "RETURN",    "WHILE", "END",      "GO",
        "GRANT",   "REVOKE",    "DENY",   "SAVE",     "WAITFOR",   "BREAK", "CONTINUE", "GOTO",
        "THROW",   "OPEN",      "FETCH",  "CLOSE",    "DEALLOCATE", "MERGE"};
    return t.clase == Clase::Palabra &&
           (inicios.contiene(t.texto) || t.es("CHECKPOINT") || t.es("DBCC"));
}

class Analizador {
  public:
    Analizador(const std::vector<Token>& t, int desde)
        : t_(t), pos_(desde), n_(static_cast<int>(t.size())) {}

    std::vector<Nodo> lote() {
        std::vector<Nodo> out;
        primero_ = true;
        while (saltarPuntoYComa()) {
            out.push_back(sentencia());
            primero_ = false;
        }
        comprobarSaltos();
        return out;
    }

  private:
    const std::vector<Token>& t_;
    int pos_;
    int n_;
    bool primero_ = true;
    int bucles_ = 0;    // WHILE bodies around the statement being read
    int capturas_ = 0;  // CATCH blocks around it
    // The labels and GOTOs read, each with the TRY and CATCH blocks around it
    // (outermost first), checked once the whole text is read.
    struct Marca {
        QString nombre;  // folded for a label, as written for a GOTO
        std::vector<int> bloques;
    };
    std::vector<Marca> etiquetas_;
    std::vector<Marca> gotos_;
    std::vector<int> bloquesIntento_;
    int siguienteBloque_ = 0;

    bool saltarPuntoYComa() {
        while (pos_ < n_ && t_[pos_].simbolo(';')) {
            ++pos_;
        }
        return pos_ < n_;
    }

    [[noreturn]] void error(int i) {
        if (i >= n_) {
            lanzarSintaxis(n_ > 0 ? t_[n_ - 1].texto : QString());
        }
        lanzarSintaxis(t_[i].texto);
    }

    bool es(int i, const char* w) const { return i < n_ && t_[i].es(w); }

    // "name:" starts a statement of its own, a label ("::fn_..." is no label).
    bool esEtiqueta(int i) const {
        return i + 1 < n_ && t_[i].clase == Clase::Palabra && !esReservada(t_[i].texto) &&
               t_[i + 1].simbolo(':') && !(i + 2 < n_ && t_[i + 2].simbolo(':'));
    }

    Nodo etiqueta() {
        const QString nombre = t_[pos_].texto.toCaseFolded();
        for (const Marca& m : etiquetas_) {
            if (m.nombre == nombre) {
                lanzarNativo(132, QStringLiteral("The label '%1' has already been declared. Label "
                                                 "names must be unique within a query batch or "
                                                 "stored procedure.")
                                      .arg(t_[pos_].texto));
            }
        }
        etiquetas_.push_back({nombre, bloquesIntento_});
        Nodo n;
        n.tipo = Tipo::Etiqueta;
        n.desde = pos_;
        n.hasta = pos_ + 2;
        pos_ += 2;
        return n;
    }

    Nodo irA() {
        if (pos_ + 1 >= n_ || t_[pos_ + 1].clase != Clase::Palabra ||
            esReservada(t_[pos_ + 1].texto)) {
            error(pos_ + 1);
        }
        gotos_.push_back({t_[pos_ + 1].texto, bloquesIntento_});
        Nodo n;
        n.tipo = Tipo::Goto;
        n.desde = pos_;
        n.hasta = pos_ + 2;
        pos_ += 2;
        return n;
    }

    // Every GOTO names a label of the same text, outside any TRY or CATCH
    // block the GOTO is not in itself.
    void comprobarSaltos() const {
        for (const Marca& g : gotos_) {
            const QString nombre = g.nombre.toCaseFolded();
            const auto e = std::find_if(etiquetas_.begin(), etiquetas_.end(),
                                        [&](const Marca& m) { return m.nombre == nombre; });
            if (e == etiquetas_.end()) {
                lanzarNativo(133, QStringLiteral("A GOTO statement references the label '%1' but "
                                                 "the label has not been declared.")
                                      .arg(g.nombre));
            }
            if (e->bloques.size() > g.bloques.size() ||
                !std::equal(e->bloques.begin(), e->bloques.end(), g.bloques.begin())) {
                lanzarNativo(1026, QStringLiteral("GOTO cannot be used to jump into a TRY or "
                                                  "CATCH scope."));
            }
        }
    }

    // WAITFOR DELAY | TIME <value>; the Service Broker forms are refused by name.
    Nodo espera() {
        if (es(pos_ + 1, "DELAY") || es(pos_ + 1, "TIME")) {
            if (pos_ + 2 >= n_ || esInicio(t_[pos_ + 2])) {
                error(pos_ + 2);
            }
            return simple(Tipo::Waitfor);
        }
        if (pos_ + 2 < n_ && t_[pos_ + 1].simbolo('(') &&
            (es(pos_ + 2, "RECEIVE") || es(pos_ + 2, "GET"))) {
            lanzarNoSoportado(es(pos_ + 2, "RECEIVE")
                                  ? QStringLiteral("WAITFOR (RECEIVE ...)")
                                  : QStringLiteral("WAITFOR (GET CONVERSATION GROUP ...)"));
        }
        error(pos_ + 1);
    }

    Nodo sentencia() {
        if (!saltarPuntoYComa()) {
            error(pos_);
        }
        const Token& t = t_[pos_];
        if (t.es("IF")) {
            return si();
        }
        if (t.es("BEGIN")) {
            if (es(pos_ + 1, "TRAN") || es(pos_ + 1, "TRANSACTION") ||
                es(pos_ + 1, "DISTRIBUTED")) {
                return transaccion(Tipo::BeginTran);
            }
            if (es(pos_ + 1, "TRY")) {
                return intento();
            }
            if (es(pos_ + 1, "CATCH")) {
                error(pos_ + 1);
            }
            return bloque();
        }
        if (t.es("WHILE")) {
            return mientras();
        }
        if (t.es("BREAK") || t.es("CONTINUE")) {
            return salto();
        }
        if (t.es("THROW")) {
            return lanzamiento();
        }
        if (esEtiqueta(pos_)) {
            return etiqueta();
        }
        if (t.es("GOTO")) {
            return irA();
        }
        if (t.es("WAITFOR")) {
            return espera();
        }
        if (t.es("DECLARE") && esDeclaracionCursor(pos_ + 1)) {
            return cursor();
        }
        // "SET @c = CURSOR [options] FOR SELECT ...": a cursor for the variable.
        if (t.es("SET") && pos_ + 3 < n_ && t_[pos_ + 1].clase == Clase::Variable &&
            t_[pos_ + 2].simbolo('=') && t_[pos_ + 3].es("CURSOR")) {
            return cursor();
        }
        if (t.es("WITH")) {
            return conTablasComunes();
        }
        if (t.es("MERGE")) {
            return fusion(pos_);
        }
        if (t.es("COMMIT")) {
            return transaccion(Tipo::Commit);
        }
        if (t.es("ROLLBACK")) {
            return transaccion(Tipo::Rollback);
        }
        if (t.es("SAVE") && (es(pos_ + 1, "TRAN") || es(pos_ + 1, "TRANSACTION"))) {
            Nodo n = transaccion(Tipo::Save);
            if (n.hasta != n.desde + 3) {
                error(n.hasta);  // the save point's name is required
            }
            return n;
        }
        if ((t.es("DISABLE") || t.es("ENABLE")) && es(pos_ + 1, "TRIGGER")) {
            return simple(Tipo::Disparadores);
        }
        struct Par {
            const char* palabra;
            Tipo tipo;
        };
        static const Par pares[] = {{"SELECT", Tipo::Select},
                                    {"INSERT", Tipo::Insert},
                                    {"UPDATE", Tipo::Update},
                                    {"DELETE", Tipo::Delete},
                                    {"CREATE", Tipo::Create},
                                    {"ALTER", Tipo::Alter},
                                    {"DROP", Tipo::Drop},
                                    {"EXEC", Tipo::Exec},
                                    {"EXECUTE", Tipo::Exec},
                                    {"SET", Tipo::Set},
                                    {"PRINT", Tipo::Print},
                                    {"RAISERROR", Tipo::Raiserror},
                                    {"USE", Tipo::Use},
                                    {"TRUNCATE", Tipo::Truncate},
                                    {"DECLARE", Tipo::Declare},
                                    {"RETURN", Tipo::Return},
                                    {"GRANT", Tipo::Permisos},
                                    {"REVOKE", Tipo::Permisos},
                                    {"DENY", Tipo::Permisos},
                                    {"OPEN", Tipo::Open},
                                    {"FETCH", Tipo::Fetch},
                                    {"CLOSE", Tipo::Close},
                                    {"DEALLOCATE", Tipo::Deallocate}};
        for (const Par& p : pares) {
            if (t.es(p.palabra)) {
                Nodo n = simple(p.tipo);
                if (p.tipo == Tipo::Update && es(n.desde + 1, "STATISTICS")) {
                    n.tipo = Tipo::Mantenimiento;  // no DML to prepare
                }
                if (p.tipo == Tipo::Exec && n.desde + 1 < n.hasta &&
                    !t_[n.desde + 1].simbolo('(')) {
                    int i = n.desde + 1;
                    if (i + 1 < n.hasta && t_[i].clase == Clase::Variable &&
                        t_[i + 1].simbolo('=')) {
                        i += 2;
                    }
                    // The procedure's name, then its arguments.
                    while (i < n.hasta && (t_[i].esNombre() || t_[i].simbolo('.'))) {
                        ++i;
                    }
                    argumentos(i, n.hasta);
                }
                return n;
            }
        }
        if (t.es("CHECKPOINT") || t.es("DBCC")) {
            return simple(Tipo::Mantenimiento);
        }
        // A batch may open with a bare procedure name: "sp_rename 'a', 'b'".
        if (primero_ && t.clase == Clase::Palabra && !esReservada(t.texto)) {
            Nodo n = simple(Tipo::Exec);
            argumentos(n.desde + 1, n.hasta);
            return n;
        }
        error(pos_);
    }

    // A procedure's arguments: values, optionally "@name =", separated by commas.
    void argumentos(int i, int fin) {
        while (i < fin) {
            if (i + 1 < fin && t_[i].clase == Clase::Variable && t_[i + 1].simbolo('=')) {
                i += 2;
            }
            if (i < fin && (t_[i].simbolo('-') || t_[i].simbolo('+'))) {
                ++i;
            }
            if (i >= fin ||
                !(t_[i].clase == Clase::Cadena || t_[i].clase == Clase::Numero ||
                  t_[i].clase == Clase::Variable || t_[i].clase == Clase::Nombre ||
                  (t_[i].clase == Clase::Palabra &&
                   (t_[i].es("NULL") || t_[i].es("DEFAULT") || !esReservada(t_[i].texto))))) {
                error(qMin(i, fin - 1));
            }
            ++i;
            if (i < fin && (t_[i].es("OUTPUT") || t_[i].es("OUT"))) {
                ++i;
            }
            if (i < fin) {
                if (!t_[i].simbolo(',')) {
                    error(i);
                }
                ++i;
            }
        }
    }

    // "DECLARE name [INSENSITIVE] [SCROLL] CURSOR": a cursor, not a variable.
    bool esDeclaracionCursor(int i) const {
        if (i >= n_ || t_[i].clase == Clase::Variable) {
            return false;
        }
        for (int k = i + 1; k < n_ && k <= i + 3; ++k) {
            if (t_[k].es("CURSOR")) {
                return true;
            }
        }
        return false;
    }

    // DECLARE c CURSOR [options] FOR SELECT ... [FOR UPDATE [OF a, b] | FOR READ ONLY]:
    // the SELECT's tokens are the node's condDesde..condHasta.
    Nodo cursor() {
        Nodo n;
        n.tipo = Tipo::Cursor;
        n.desde = pos_;
        int i = pos_ + 1;
        while (i < n_ && !t_[i].es("FOR")) {
            if (t_[i].simbolo(';') || (i > pos_ + 2 && esInicio(t_[i]))) {
                error(i);
            }
            ++i;
        }
        if (i + 1 >= n_ || !t_[i + 1].es("SELECT")) {
            error(qMin(i + 1, n_ - 1));
        }
        pos_ = i + 1;
        const Nodo consulta = simple(Tipo::Select);
        n.condDesde = consulta.desde;
        n.condHasta = consulta.hasta;
        if (n.condHasta - 1 > n.condDesde && t_[n.condHasta - 1].es("FOR") && es(pos_, "UPDATE")) {
            --n.condHasta;  // FOR UPDATE [OF a, b]
            ++pos_;
            if (es(pos_, "OF")) {
                do {
                    ++pos_;
                    if (pos_ >= n_ || !t_[pos_].esNombre()) {
                        error(pos_);
                    }
                    ++pos_;
                } while (pos_ < n_ && t_[pos_].simbolo(','));
            }
        } else if (n.condHasta - 3 > n.condDesde && t_[n.condHasta - 3].es("FOR") &&
                   t_[n.condHasta - 2].es("READ") && t_[n.condHasta - 1].es("ONLY")) {
            n.condHasta -= 3;
        }
        n.hasta = pos_;
        return n;
    }

    Nodo si() {
        Nodo n;
        n.tipo = Tipo::If;
        n.desde = pos_++;
        n.condDesde = pos_;
        n.condHasta = finExpresion(pos_);
        if (n.condHasta == n.condDesde) {
            error(pos_);
        }
        pos_ = n.condHasta;
        n.hijos.push_back(sentencia());
        while (pos_ < n_ && t_[pos_].simbolo(';')) {
            ++pos_;
        }
        if (es(pos_, "ELSE")) {
            ++pos_;
            n.hijos.push_back(sentencia());
        }
        n.hasta = pos_;
        return n;
    }

    Nodo mientras() {
        Nodo n;
        n.tipo = Tipo::While;
        n.desde = pos_++;
        n.condDesde = pos_;
        n.condHasta = finExpresion(pos_);
        if (n.condHasta == n.condDesde) {
            error(pos_);
        }
        pos_ = n.condHasta;
        ++bucles_;
        n.hijos.push_back(sentencia());
        --bucles_;
        n.hasta = pos_;
        return n;
    }

    Nodo salto() {
        const bool romper = t_[pos_].es("BREAK");
        if (bucles_ == 0) {
            lanzarNativo(romper ? 135 : 136,
                         QStringLiteral("Cannot use a %1 statement outside the scope of a WHILE "
                                        "statement.")
                             .arg(romper ? QStringLiteral("BREAK") : QStringLiteral("CONTINUE")));
        }
        Nodo n;
        n.tipo = romper ? Tipo::Break : Tipo::Continue;
        n.desde = pos_++;
        n.hasta = pos_;
        return n;
    }

    // THROW [number, message, state]: without arguments it re-throws the error
    // being handled, so only a CATCH block may hold that form.
    Nodo lanzamiento() {
        Nodo n = simple(Tipo::Throw);
        if (n.hasta == n.desde + 1 && capturas_ == 0) {
            lanzarNativo(
                10704, QStringLiteral("To rethrow an error, a THROW statement must be used inside "
                                      "a CATCH block. Insert the THROW statement inside a CATCH "
                                      "block, or add error parameters to the THROW statement."));
        }
        return n;
    }

    // BEGIN TRY ... END TRY BEGIN CATCH ... END CATCH
    Nodo intento() {
        Nodo n;
        n.tipo = Tipo::Try;
        n.desde = pos_;
        pos_ += 2;
        bloquesIntento_.push_back(siguienteBloque_++);
        n.hijos.push_back(bloqueHasta("TRY"));
        bloquesIntento_.pop_back();
        saltarPuntoYComa();
        if (!es(pos_, "BEGIN") || !es(pos_ + 1, "CATCH")) {
            error(pos_);
        }
        pos_ += 2;
        ++capturas_;
        bloquesIntento_.push_back(siguienteBloque_++);
        n.hijos.push_back(bloqueHasta("CATCH"));
        bloquesIntento_.pop_back();
        --capturas_;
        n.hasta = pos_;
        return n;
    }

    // Statements up to "END <cierre>".
    Nodo bloqueHasta(const char* cierre) {
        Nodo b;
        b.tipo = Tipo::Bloque;
        b.desde = pos_;
        const bool primero = primero_;
        primero_ = false;
        for (;;) {
            if (!saltarPuntoYComa()) {
                error(n_);
            }
            if (t_[pos_].es("END")) {
                if (!es(pos_ + 1, cierre)) {
                    error(pos_ + 1 < n_ ? pos_ + 1 : pos_);
                }
                pos_ += 2;
                break;
            }
            b.hijos.push_back(sentencia());
        }
        primero_ = primero;
        b.hasta = pos_;
        return b;
    }

    Nodo bloque() {
        Nodo n;
        n.tipo = Tipo::Bloque;
        n.desde = pos_++;
        const bool primero = primero_;
        for (;;) {
            if (!saltarPuntoYComa()) {
                error(n_);
            }
            if (t_[pos_].es("END")) {
                ++pos_;
                break;
            }
            n.hijos.push_back(sentencia());
            primero_ = false;
        }
        primero_ = primero;
        n.hasta = pos_;
        return n;
    }

    Nodo transaccion(Tipo tipo) {
        Nodo n;
        n.tipo = tipo;
        n.desde = pos_++;
        if (es(pos_, "DISTRIBUTED")) {
            ++pos_;
        }
        if (es(pos_, "TRAN") || es(pos_, "TRANSACTION") || es(pos_, "WORK")) {
            ++pos_;
            // An optional transaction name.
            if (pos_ < n_ && (t_[pos_].clase == Clase::Variable ||
                              (t_[pos_].esNombre() && !esInicio(t_[pos_])))) {
                ++pos_;
            }
        }
        n.hasta = pos_;
        return n;
    }

    // The end of an IF condition: the first statement keyword outside parentheses.
    int finExpresion(int i) {
        int nivel = 0;
        int casos = 0;
        for (; i < n_; ++i) {
            const Token& t = t_[i];
            if (t.simbolo('(')) {
                ++nivel;
            } else if (t.simbolo(')')) {
                if (--nivel < 0) {
                    error(i);
                }
            } else if (nivel == 0) {
                if (t.es("CASE")) {
                    ++casos;
                } else if (casos > 0 && t.es("END")) {
                    --casos;
                } else if (casos == 0 && (esInicio(t) || t.simbolo(';') || esEtiqueta(i))) {
                    return i;
                }
            }
        }
        return i;
    }

    bool hastaElFinal(Tipo tipo) const {
        if (tipo != Tipo::Create && tipo != Tipo::Alter) {
            return false;
        }
        for (int i = pos_ + 1; i < n_ && i < pos_ + 4; ++i) {
            if (t_[i].es("VIEW") || t_[i].es("TRIGGER") || t_[i].es("PROC") ||
                t_[i].es("PROCEDURE") || t_[i].es("FUNCTION")) {
                return true;
            }
            if (t_[i].es("TABLE") || t_[i].es("INDEX")) {
                return false;
            }
        }
        return false;
    }

    // The index after the ")" that closes the "(" at `i`.
    int trasParentesis(int i) {
        int nivel = 0;
        for (; i < n_; ++i) {
            nivel += t_[i].simbolo('(') ? 1 : (t_[i].simbolo(')') ? -1 : 0);
            if (nivel == 0) {
                return i + 1;
            }
        }
        error(n_);
    }

    // "WITH c [(columns)] AS (query) [, ...]" and the SELECT, INSERT, UPDATE or
    // DELETE that reads them: one statement of that verb's kind from WITH on.
    Nodo conTablasComunes() {
        const int inicio = pos_;
        int i = pos_ + 1;
        for (;;) {
            if (i >= n_ || !t_[i].esNombre()) {
                error(i);
            }
            ++i;
            if (i < n_ && t_[i].simbolo('(')) {
                i = trasParentesis(i);
            }
            if (!es(i, "AS") || i + 1 >= n_ || !t_[i + 1].simbolo('(')) {
                error(i);
            }
            i = trasParentesis(i + 1);
            if (i < n_ && t_[i].simbolo(',')) {
                ++i;
                continue;
            }
            break;
        }
        static const std::pair<const char*, Tipo> verbos[] = {{"SELECT", Tipo::Select},
                                                              {"INSERT", Tipo::Insert},
                                                              {"UPDATE", Tipo::Update},
                                                              {"DELETE", Tipo::Delete}};
        if (es(i, "MERGE")) {
            pos_ = i;
            return fusion(inicio);
        }
        for (const auto& [palabra, tipo] : verbos) {
            if (es(i, palabra)) {
                pos_ = i;
                Nodo n = simple(tipo);
                n.desde = inicio;
                return n;
            }
        }
        error(i);
    }

    // MERGE runs to its semicolon, which SQL Server requires (10713): its
    // INSERT, UPDATE, DELETE and SET are its actions, not new statements.
    Nodo fusion(int inicio) {
        Nodo n;
        n.tipo = Tipo::Merge;
        n.desde = inicio;
        int nivel = 0;
        int casos = 0;
        for (++pos_; pos_ < n_; ++pos_) {
            const Token& t = t_[pos_];
            nivel += t.simbolo('(') ? 1 : t.simbolo(')') ? -1 : 0;
            if (nivel < 0) {
                error(pos_);
            }
            if (nivel > 0) {
                continue;
            }
            if (t.simbolo(';')) {
                n.hasta = pos_;
                return n;
            }
            if (t.es("CASE")) {
                ++casos;
            } else if (casos > 0 && t.es("END")) {
                --casos;
            } else if (casos == 0 && esInicio(t) && !esAccionMerge(pos_)) {
                break;
            }
        }
        lanzarNativo(10713, QStringLiteral("A MERGE statement must be terminated by a "
                                           "semi-colon (;)."));
    }

    bool esAccionMerge(int i) const {
        const Token& t = t_[i];
        const Token& previo = t_[i - 1];
        return ((t.es("INSERT") || t.es("UPDATE") || t.es("DELETE")) && previo.es("THEN")) ||
               (t.es("SET") && previo.es("UPDATE"));
    }

    Nodo simple(Tipo tipo) {
        Nodo n;
        n.tipo = tipo;
        n.desde = pos_;
        if (hastaElFinal(tipo)) {
            n.hasta = n_;
            while (n.hasta > n.desde + 1 && t_[n.hasta - 1].simbolo(';')) {
                --n.hasta;
            }
            pos_ = n_;
            return n;
        }
        ++pos_;
        int nivel = 0;
        int casos = 0;
        bool vioSet = false;
        bool vioSelect = false;
        bool vioAccion = false;
        for (; pos_ < n_; ++pos_) {
            const Token& t = t_[pos_];
            if (t.simbolo('(')) {
                ++nivel;
                continue;
            }
            if (t.simbolo(')')) {
                if (--nivel < 0) {
                    error(pos_);
                }
                continue;
            }
            if (nivel > 0) {
                continue;
            }
            if (t.simbolo(';')) {
                break;
            }
            if (t.es("CASE")) {
                ++casos;
                continue;
            }
            if (casos > 0) {
                if (t.es("END")) {
                    --casos;
                }
                continue;
            }
            // "DISABLE TRIGGER x ON T" starts a statement; in "ALTER TABLE T
            // DISABLE TRIGGER x" it is the ALTER's action.
            if ((t.es("DISABLE") || t.es("ENABLE")) && es(pos_ + 1, "TRIGGER") &&
                tipo != Tipo::Alter) {
                break;
            }
            if (esEtiqueta(pos_)) {
                break;
            }
            if (!esInicio(t)) {
                if (tipo == Tipo::Insert && t.es("VALUES")) {
                    vioSelect = true;
                }
                if (tipo == Tipo::Alter && t.es("ADD")) {
                    vioAccion = true;
                }
                continue;
            }
            const Token& previo = t_[pos_ - 1];
            if (t.es("MERGE") && pos_ + 1 < n_ && t_[pos_ + 1].es("JOIN")) {
                continue;  // a join hint: "INNER MERGE JOIN"
            }
            if (t.es("FETCH") && (previo.es("ROWS") || previo.es("ROW"))) {
                continue;  // "OFFSET n ROWS FETCH NEXT m ROWS ONLY"
            }
            // "GRANT SELECT, INSERT ON T", "DENY CREATE TABLE": the permissions' names.
            if (tipo == Tipo::Permisos && (pos_ == n.desde + 1 || previo.simbolo(','))) {
                continue;
            }
            if (tipo == Tipo::Insert && !vioSelect && (t.es("EXEC") || t.es("EXECUTE"))) {
                vioSelect = true;  // "INSERT t EXEC proc": the procedure's rows
                continue;
            }
            if (t.es("SELECT")) {
                if (previo.es("UNION") || previo.es("ALL") || previo.es("EXCEPT") ||
                    previo.es("INTERSECT")) {
                    continue;
                }
                if (tipo == Tipo::Insert && !vioSelect) {
                    vioSelect = true;
                    continue;
                }
            }
            if (t.es("SET")) {
                if (tipo == Tipo::Update && !vioSet) {
                    vioSet = true;
                    continue;
                }
                if (previo.es("DELETE") || previo.es("UPDATE")) {
                    continue;
                }
            }
            // A key's "ON DELETE"/"ON UPDATE" action; "SET NOCOUNT ON" is followed
            // by a statement of its own.
            if ((t.es("DELETE") || t.es("UPDATE")) && previo.es("ON") &&
                (tipo == Tipo::Create || tipo == Tipo::Alter)) {
                continue;
            }
            if (tipo == Tipo::Drop && t.es("IF") && pos_ == n.desde + 2 && es(pos_ + 1, "EXISTS")) {
                continue;  // "DROP TABLE IF EXISTS T"
            }
            // "ALTER TABLE T SET (...)", "ALTER DATABASE D SET ...".
            const bool setDeAlter =
                t.es("SET") && ((pos_ + 1 < n_ && t_[pos_ + 1].simbolo('(')) ||
                                (n.desde + 1 < n_ && t_[n.desde + 1].es("DATABASE")));
            if (tipo == Tipo::Alter && !vioAccion &&
                (t.es("DROP") || t.es("ALTER") || setDeAlter)) {
                vioAccion = true;
                continue;
            }
            break;
        }
        n.hasta = pos_;
        return n;
    }
};

}  // namespace

std::vector<Nodo> analizarLote(const std::vector<Token>& t, int desde) {
    return Analizador(t, desde).lote();
}

std::vector<int> rutaEtiqueta(const std::vector<Token>& t, const std::vector<Nodo>& nodos,
                              const QString& nombre) {
    for (std::size_t i = 0; i < nodos.size(); ++i) {
        const Nodo& n = nodos[i];
        if (n.tipo == Tipo::Etiqueta && t[n.desde].texto.toCaseFolded() == nombre) {
            return {static_cast<int>(i)};
        }
        std::vector<int> ruta = rutaEtiqueta(t, n.hijos, nombre);
        if (!ruta.empty()) {
            ruta.insert(ruta.begin(), static_cast<int>(i));
            return ruta;
        }
    }
    return {};
}

}  // namespace ado::embedded
