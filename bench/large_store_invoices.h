/*
 * Builds an invoice from its index alone, with no clock or random source, so an index gives the
 * same field values in every run.
 */
#pragma once

// The invoices of the benchmarks' large store: a busy shop's sales, five lines each.

#include <memory>
#include <string>
#include <vector>

#include "domain/models/facture.h"

namespace zelvora::bench {

// The `i`th invoice of the large store (ids from 1).
inline Facture largeStoreInvoice(int i) {
  Facture f;
  f.id = i + 1;
  f.structureId = 10;
  // Twelve digits complete the UUID's last group: i = 7 ends in 100000000007.
  f.apiObjetId = "5f0c2a9e-7d41-4b3a-9c1e-" + std::to_string(100000000000LL + i);
  f.reference = "FAC" + std::to_string(1000000 + i);
  f.recetteDescription = "Vente au comptoir";
  // Id and name share one remainder, so a client recurs consistently: invoices 0 and 977 both get
  // id 500, "Client 0".
  f.client = std::make_shared<ClientEmbedded>(
      ClientEmbedded{.id = 500 + i % 977, .nomComplet = "Client " + std::to_string(i % 977)});
  f.vendeur = std::make_shared<UserAccountEmbedded>(UserAccountEmbedded{
      .id = 3 + i % 4, .firstName = "Vendeur", .lastName = std::to_string(i % 4)});
  // Sales are 15 minutes apart, 96 a day; the LL factor keeps the product in 64 bits.
  f.createAt = DateTime::utc(2022, 1, 1).addSeconds(i * 900LL);
  f.updateAt = f.createAt;
  f.montantTotal = 1000.0 + i % 5000 * 1.25;
  f.montantTotalHt = *f.montantTotal / 1.18;
  f.montantRecu = f.montantTotal;
  f.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>();
  // Five consecutive articles, wrapping at 300: i = 298 takes 298, 299, 0, 1, 2.
  for (int k = 0; k < 5; ++k) {
    f.equipements->push_back(std::make_shared<EquipementEmbedded>(EquipementEmbedded{
        .id = 70 + (i + k) % 300,
        .codeBar = std::to_string(6130000000000LL + (i + k) % 300),
        .name = "Article " + std::to_string((i + k) % 300),
        .qteSelectionne = k + 1,
        .category = "Quincaillerie",
        .unite = "pièce",
        .prix = 2.5 * k + 1}));
  }
  return f;
}

}  // namespace zelvora::bench
