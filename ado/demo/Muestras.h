#pragma once

// Building blocks of the demo's sample data: a seeded generator and lists of
// Spanish names, places and streets.
#include <QDate>
#include <QString>
#include <cstdint>
#include <iterator>

namespace ado::demo::muestras {

// A small deterministic generator (a linear congruential one): the demo must not
// change from one creation to the next.
class Azar {
  public:
    int entre(int desde, int hasta) {
        estado_ = estado_ * 6364136223846793005ULL + 1442695040888963407ULL;
        const auto r =
            static_cast<int>((estado_ >> 33) % static_cast<std::uint64_t>(hasta - desde + 1));
        return desde + r;
    }
    template <typename Lista>
    const auto& uno(const Lista& l) {
        return l[entre(0, static_cast<int>(std::size(l)) - 1)];
    }

    explicit Azar(std::uint64_t semilla) : estado_(semilla) {}

  private:
    std::uint64_t estado_;
};

inline QString u(const char* texto) {
    return QString::fromUtf8(texto);
}

inline const char* const kNombres[] = {
    "María",  "José",  "Antonio", "Carmen", "Francisco", "Lucía",  "Manuel", "Ángela", "Javier",
    "Begoña", "Íñigo", "Nuria",   "Raúl",   "Pilar",     "Sergio", "Elena",  "Álvaro", "Rocío"};
inline const char* const kApellidos[] = {
    "García",  "Fernández", "González", "Rodríguez", "López",     "Martínez", "Sánchez", "Pérez",
    "Gómez",   "Martín",    "Jiménez",  "Ruiz",      "Hernández", "Díaz",     "Moreno",  "Muñoz",
    "Álvarez", "Romero",    "Navarro",  "Iglesias",  "Peña",      "Ibáñez"};
struct Lugar {
    const char* localidad;
    const char* provincia;
    const char* postal;
};
inline const Lugar kLugares[] = {
    {"Madrid", "Madrid", "28013"},
    {"Alcalá de Henares", "Madrid", "28801"},
    {"Sevilla", "Sevilla", "41004"},
    {"Málaga", "Málaga", "29015"},
    {"Córdoba", "Córdoba", "14003"},
    {"Valencia", "Valencia", "46002"},
    {"Castellón de la Plana", "Castellón", "12001"},
    {"Zaragoza", "Zaragoza", "50001"},
    {"León", "León", "24003"},
    {"Cáceres", "Cáceres", "10003"},
    {"Logroño", "La Rioja", "26001"},
    {"Donostia-San Sebastián", "Gipuzkoa", "20003"},
    {"A Coruña", "A Coruña", "15003"},
    {"Ávila", "Ávila", "05001"},
    {"Toledo", "Toledo", "45001"},
    {"Santa Cruz de Tenerife", "Santa Cruz de Tenerife", "38002"},
};
inline const char* const kCalles[] = {
    "Calle Mayor",      "Avenida de la Constitución", "Calle Real",         "Plaza de España",
    "Calle del Carmen", "Paseo de la Castellana",     "Calle San Martín",   "Avenida de Andalucía",
    "Calle Ancha",      "Ronda de Poniente",          "Camino de la Fuente"};
inline const char* const kRazones[] = {
    "Hermanos",   "Comercial", "Distribuciones", "Suministros", "Construcciones", "Transportes",
    "Ferretería", "Panadería", "Hostelería",     "Talleres",    "Agrícola",       "Cerámicas"};
inline const char* const kFormas[] = {"S.L.", "S.A.", "S.L.U.", "S. Coop.", "C.B."};

inline QString persona(Azar& a) {
    return u(a.uno(kNombres)) + QLatin1Char(' ') + u(a.uno(kApellidos)) + QLatin1Char(' ') +
           u(a.uno(kApellidos));
}

inline QString telefono(Azar& a, bool movil) {
    return QStringLiteral("+34 %1%2 %3 %4")
        .arg(movil ? 6 : 9)
        .arg(a.entre(10, 99))
        .arg(a.entre(100, 999))
        .arg(a.entre(100, 999));
}

inline QDate fecha(Azar& a, int desdeAnio, int hastaAnio) {
    return QDate(a.entre(desdeAnio, hastaAnio), a.entre(1, 12), a.entre(1, 28));
}

inline QString nif(Azar& a, bool empresa) {
    static const char letras[] = "TRWAGMYFPDXBNJZSQVHLCKE";
    const int numero = a.entre(10000000, 99999999);
    if (empresa) {
        return QStringLiteral("B%1").arg(numero % 10000000 + 10000000);
    }
    return QStringLiteral("%1%2").arg(numero).arg(QLatin1Char(letras[numero % 23]));
}

inline QString correo(const QString& nombre) {
    QString base = nombre.normalized(QString::NormalizationForm_D).toLower();
    QString limpio;
    for (const QChar c : base) {
        if (c.isLetterOrNumber() && c.unicode() < 128) {
            limpio += c;
        }
    }
    return limpio.left(18) + QStringLiteral("@correo.example");
}

}  // namespace ado::demo::muestras
