#include "ado/embedded/VariablesDeclaradas.h"

namespace ado::embedded {

QString tipoDeclaradoDeVariable(const std::vector<Token>& t, const QString& variable) {
    const int n = static_cast<int>(t.size());
    for (int k = 1; k + 1 < n; ++k) {
        if (t[k].clase != Clase::Variable ||
            t[k].texto.compare(variable, Qt::CaseInsensitive) != 0 ||
            !(t[k - 1].es("DECLARE") || t[k - 1].simbolo(','))) {
            continue;
        }
        int i = k + 1;
        if (t[i].es("AS")) {
            ++i;
        }
        if (i >= n || !(t[i].clase == Clase::Palabra || t[i].clase == Clase::Nombre)) {
            continue;
        }
        QString tipo = t[i].texto;
        if (i + 1 < n && t[i + 1].simbolo('(')) {
            for (int j = i + 1; j < n; ++j) {
                tipo += t[j].texto;
                if (t[j].simbolo(')')) {
                    break;
                }
            }
        }
        return tipo;
    }
    return QString();
}

}  // namespace ado::embedded
