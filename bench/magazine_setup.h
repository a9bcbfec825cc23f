#pragma once
// The magazine frame that BM_MagazineFrame measures, set up for the native benchmark and for the
// same measure in the web page: a full page of chapter 4 (the release statistics) with the first
// song playing, no display open and the virtual clock.
void PrepareMagazine();
void EndMagazine();
