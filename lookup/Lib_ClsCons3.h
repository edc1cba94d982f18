#pragma once

#include "lookup/ArmadoConsulta.h"
#include "lookup/DialogosConsulta.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// The family's lookup engine: builds the query a lookup shows (from a ready
// SELECT, the mask file or the table's columns), hands it to the list or tree
// dialog, and keeps the operator's choice.
namespace lookup {

class Lib_ClsCons3 {
  public:
    // Reads its settings from the configuration store (failures leave defaults)
    // and the mask settings that start-up left for it.
    Lib_ClsCons3();

    bool gUsarMascarasConsultas = false;
    QString gRutaMascaraConsultas;
    QString MuestraStock;
    QVariant StkNivel1 = 0, StkNivel2 = 0, StkNivel3 = 0, StkNivel4 = 0;
    bool Checks = false;
    bool UsaCantidades = false;
    QString CampoDevuelto;
    QVariantList Valores;
    QVariantList Cantidades;
    QVariantMap CamposDevueltos;
    QVariant ValorDevuelto;
    QString gConnString;
    bool UsaLike = false;

    // The query the lookup would show, without showing anything; Where and
    // CampoBusqueda are updated as the lookup updates them.
    ConsultaArmada ArmarConsultaSearch(const QString& consulta, QString& CampoBusqueda,
                                       QString& Where, const QString& SentenciaOpcional = {});

    // The main lookup; true when the operator chose something.
    bool ConsultaSearch(const QString& consulta, QStringList* CmpsDevueltos = nullptr,
                        const QVariant& Clave = {}, QString* CampoBusqueda = nullptr,
                        QString* Where = nullptr, const QString& SentenciaOpcional = {},
                        bool TreeView = false, const QVariantList& ValoresDefault = {});

    // Pickers over given options; they return the chosen texts (one for the menu).
    QStringList CheckOpciones(const QString& Titulo, const QStringList& Opc);
    QString MenuOpciones(const QString& Titulo, const QStringList& Opc);
    // The lines of a text file, one per row; the chosen line (empty when none).
    QString ConsultaDesdeArchivo(const QString& Titulo, QString QueArchivo,
                                 const QString& Separador = {});

    // The row limit from "TopConsArt" (1000 when 0 or absent).
    static int filasConfiguradas();

  private:
    EleccionConsulta mostrar(const PedidoLista& pedido);
    void guardarEleccion(const EleccionConsulta& e);
    PedidoLista pedidoBase(const QString& titulo) const;
};

}  // namespace lookup
