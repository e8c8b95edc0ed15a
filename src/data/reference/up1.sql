-- Reference database "Database/Up1.db", built from this file by
--   qhs-cli db build-reference --sql up1.sql --out Database/Up1.db
-- The "Calorva" maintenance list replaces the six heat reference tables of the
-- working database with the rows below. The tables have the same columns as
-- in the working database (see src/data/SchemaTables.cpp), but for the row
-- keys ID_REG of tb_normax and tb_normay: the working database numbers those
-- itself, in the order of the rows below.
--
-- Format: each statement ends with ";" at the end of a line; lines starting
-- with "--" are comments.
--
-- Source of the rows: the compiled heat-stress reference data in
-- norms/heat/*.csv (tb_norma.csv, tb_normax.csv, tb_normay.csv,
-- tb_NHO06tabelas.csv, tb_NHO06Q2.csv, tb_tpatividade.csv) and its README,
-- which gives the norms and editions each file comes from (NR-15 Anexo 3 of
-- 1978, NR-15 of 2019, NHO 06 editions of 2002, 2017 and 2025) and the gaps
-- still open. The rows are copied as they stand there, in the same order:
-- the order matters ("first row with W >= rate" within each NHO 06 table).
-- Known gaps of that data (no rows yet): tb_normax for "NHO06" (2002),
-- NHO 06 Tabelas 3 and 4, the metabolic-rate table in watts for the newer
-- norms, and the heavy-work rows of NR-15 Quadro 3.
-- Empty fields of the CSVs are NULL. Counter keys are given only to fix the
-- order; the maintenance list numbers the rows anew. tb_norma.ID is kept.

CREATE TABLE tb_norma (
  ID INTEGER PRIMARY KEY,
  Descricao TEXT NOT NULL,
  Rev TEXT NOT NULL,
  AnoRev TEXT NOT NULL,
  unidade TEXT NOT NULL DEFAULT 'ºC'
);

CREATE TABLE tb_normax (
  ID_Norma INTEGER,
  M INTEGER,
  IBUTG REAL,
  W REAL,
  IBUTG_NA REAL
);

CREATE TABLE tb_normay (
  ID_Norma INTEGER,
  Regime TEXT NOT NULL,
  Leve TEXT NOT NULL,
  Moderado TEXT NOT NULL,
  Pesado TEXT NOT NULL,
  L1 REAL,
  L2 REAL,
  M1 REAL,
  M2 REAL,
  P1 REAL,
  P2 REAL
);

CREATE TABLE tb_NHO06tabelas (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Tabela INTEGER,
  W REAL,
  IBUTG REAL,
  IBUTGmax REAL
);

CREATE TABLE tb_NHO06Q2 (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  TIPO TEXT NOT NULL,
  ADICAO REAL
);

CREATE TABLE tb_tpatividade (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  ID_Norma INTEGER,
  Norma TEXT NOT NULL,
  TaxaMetab REAL,
  TaxaMetabW REAL,
  TpAtividade TEXT NOT NULL,
  DescAtividade TEXT NOT NULL,
  AnoRev TEXT NOT NULL,
  Revisao TEXT NOT NULL,
  Classif TEXT
);

-- tb_norma: the five heat norms; Descricao selects the calculation routine,
-- unidade the temperature unit.
-- tb_norma: 5 rows from norms/heat/tb_norma.csv
INSERT INTO tb_norma (ID, Descricao, Rev, AnoRev, unidade) VALUES (1, 'NR15', 'P3214/78', '1978', 'ºC');
INSERT INTO tb_norma (ID, Descricao, Rev, AnoRev, unidade) VALUES (2, 'NHO06', '1ª ed.', '2002', 'ºC');
INSERT INTO tb_norma (ID, Descricao, Rev, AnoRev, unidade) VALUES (3, 'NHO06 2017', '2ª ed.', '2017', 'ºC');
INSERT INTO tb_norma (ID, Descricao, Rev, AnoRev, unidade) VALUES (4, 'NR15 2019', 'P1359/19', '2019', 'ºC');
INSERT INTO tb_norma (ID, Descricao, Rev, AnoRev, unidade) VALUES (5, 'NHO06 2025', '3ª ed.', '2025', 'ºC');

-- tb_normax: 8 rows from norms/heat/tb_normax.csv
INSERT INTO tb_normax (ID_Norma, M, IBUTG, W, IBUTG_NA) VALUES (1, 175, 30.5, 204, NULL);
INSERT INTO tb_normax (ID_Norma, M, IBUTG, W, IBUTG_NA) VALUES (1, 200, 30.0, 233, NULL);
INSERT INTO tb_normax (ID_Norma, M, IBUTG, W, IBUTG_NA) VALUES (1, 250, 28.5, 291, NULL);
INSERT INTO tb_normax (ID_Norma, M, IBUTG, W, IBUTG_NA) VALUES (1, 300, 27.5, 349, NULL);
INSERT INTO tb_normax (ID_Norma, M, IBUTG, W, IBUTG_NA) VALUES (1, 350, 26.5, 407, NULL);
INSERT INTO tb_normax (ID_Norma, M, IBUTG, W, IBUTG_NA) VALUES (1, 400, 26.0, 465, NULL);
INSERT INTO tb_normax (ID_Norma, M, IBUTG, W, IBUTG_NA) VALUES (1, 450, 25.5, 523, NULL);
INSERT INTO tb_normax (ID_Norma, M, IBUTG, W, IBUTG_NA) VALUES (1, 500, 25.0, 582, NULL);

-- tb_normay: 5 rows from norms/heat/tb_normay.csv
INSERT INTO tb_normay (ID_Norma, Regime, Leve, Moderado, Pesado, L1, L2, M1, M2, P1, P2) VALUES (1, 'Trabalho contínuo', 'até 30,0', 'até 26,7', 'até 25,0', NULL, 30.0, NULL, 26.7, NULL, 25.0);
INSERT INTO tb_normay (ID_Norma, Regime, Leve, Moderado, Pesado, L1, L2, M1, M2, P1, P2) VALUES (1, '45 minutos trabalho 15 minutos descanso', '30,1 a 30,6', '26,8 a 28,0', '25,1 a 25,9', 30.1, 30.6, 26.8, 28.0, 25.1, 25.9);
INSERT INTO tb_normay (ID_Norma, Regime, Leve, Moderado, Pesado, L1, L2, M1, M2, P1, P2) VALUES (1, '30 minutos trabalho 30 minutos descanso', '30,7 a 31,4', '28,1 a 29,4', '26,0 a 27,9', 30.7, 31.4, 28.1, 29.4, 26.0, 27.9);
INSERT INTO tb_normay (ID_Norma, Regime, Leve, Moderado, Pesado, L1, L2, M1, M2, P1, P2) VALUES (1, '15 minutos trabalho 45 minutos descanso', '31,5 a 32,2', '29,5 a 31,1', '28,0 a 30,0', 31.5, 32.2, 29.5, 31.1, 28.0, 30.0);
INSERT INTO tb_normay (ID_Norma, Regime, Leve, Moderado, Pesado, L1, L2, M1, M2, P1, P2) VALUES (1, 'Não é permitido o trabalho sem a adoção de medidas adequadas de controle', 'acima de 32,2', 'acima de 31,1', 'acima de 30,0', NULL, NULL, NULL, NULL, NULL, NULL);

-- tb_NHO06tabelas: 202 rows from norms/heat/tb_NHO06tabelas.csv
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (1, 1, 100, 31.7, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (2, 1, 101, 31.6, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (3, 1, 103, 31.5, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (4, 1, 105, 31.4, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (5, 1, 106, 31.3, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (6, 1, 108, 31.2, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (7, 1, 110, 31.1, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (8, 1, 112, 31.0, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (9, 1, 113, 30.9, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (10, 1, 115, 30.8, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (11, 1, 117, 30.7, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (12, 1, 119, 30.6, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (13, 1, 121, 30.5, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (14, 1, 123, 30.4, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (15, 1, 125, 30.3, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (16, 1, 127, 30.2, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (17, 1, 129, 30.1, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (18, 1, 131, 30.0, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (19, 1, 134, 29.9, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (20, 1, 136, 29.8, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (21, 1, 138, 29.7, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (22, 1, 140, 29.6, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (23, 1, 143, 29.5, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (24, 1, 145, 29.4, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (25, 1, 147, 29.3, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (26, 1, 150, 29.2, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (27, 1, 152, 29.1, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (28, 1, 155, 29.0, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (29, 1, 157, 28.9, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (30, 1, 160, 28.8, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (31, 1, 163, 28.7, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (32, 1, 165, 28.6, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (33, 1, 168, 28.5, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (34, 1, 171, 28.4, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (35, 1, 174, 28.3, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (36, 1, 177, 28.2, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (37, 1, 180, 28.1, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (38, 1, 182, 28.0, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (39, 1, 185, 27.9, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (40, 1, 189, 27.8, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (41, 1, 192, 27.7, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (42, 1, 195, 27.6, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (43, 1, 198, 27.5, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (44, 1, 201, 27.4, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (45, 1, 205, 27.3, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (46, 1, 208, 27.2, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (47, 1, 211, 27.1, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (48, 1, 215, 27.0, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (49, 1, 218, 26.9, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (50, 1, 222, 26.8, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (51, 1, 226, 26.7, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (52, 1, 229, 26.6, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (53, 1, 233, 26.5, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (54, 1, 237, 26.4, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (55, 1, 241, 26.3, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (56, 1, 245, 26.2, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (57, 1, 249, 26.1, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (58, 1, 253, 26.0, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (59, 1, 257, 25.9, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (60, 1, 262, 25.8, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (61, 1, 266, 25.7, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (62, 1, 270, 25.6, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (63, 1, 275, 25.5, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (64, 1, 279, 25.4, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (65, 1, 284, 25.3, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (66, 1, 289, 25.2, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (67, 1, 293, 25.1, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (68, 1, 298, 25.0, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (69, 1, 303, 24.9, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (70, 1, 308, 24.8, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (71, 1, 313, 24.7, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (72, 1, 318, 24.6, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (73, 1, 324, 24.5, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (74, 1, 329, 24.4, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (75, 1, 334, 24.3, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (76, 1, 340, 24.2, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (77, 1, 345, 24.1, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (78, 1, 351, 24.0, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (79, 1, 357, 23.9, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (80, 1, 363, 23.8, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (81, 1, 369, 23.7, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (82, 1, 375, 23.6, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (83, 1, 381, 23.5, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (84, 1, 387, 23.4, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (85, 1, 394, 23.3, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (86, 1, 400, 23.2, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (87, 1, 407, 23.1, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (88, 1, 414, 23.0, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (89, 1, 420, 22.9, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (90, 1, 427, 22.8, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (91, 1, 434, 22.7, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (92, 1, 441, 22.6, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (93, 1, 449, 22.5, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (94, 1, 456, 22.4, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (95, 1, 464, 22.3, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (96, 1, 471, 22.2, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (97, 1, 479, 22.1, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (98, 1, 487, 22.0, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (99, 1, 495, 21.9, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (100, 1, 503, 21.8, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (101, 1, 511, 21.7, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (102, 1, 520, 21.6, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (103, 1, 528, 21.5, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (104, 1, 537, 21.4, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (105, 1, 546, 21.3, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (106, 1, 555, 21.2, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (107, 1, 564, 21.1, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (108, 1, 573, 21.0, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (109, 1, 583, 20.9, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (110, 1, 592, 20.8, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (111, 1, 602, 20.7, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (112, 2, 100, 33.7, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (113, 2, 102, 33.6, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (114, 2, 104, 33.5, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (115, 2, 106, 33.4, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (116, 2, 108, 33.3, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (117, 2, 110, 33.2, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (118, 2, 112, 33.1, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (119, 2, 115, 33.0, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (120, 2, 117, 32.9, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (121, 2, 119, 32.8, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (122, 2, 122, 32.7, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (123, 2, 124, 32.6, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (124, 2, 127, 32.5, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (125, 2, 129, 32.4, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (126, 2, 132, 32.3, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (127, 2, 135, 32.2, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (128, 2, 137, 32.1, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (129, 2, 140, 32.0, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (130, 2, 143, 31.9, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (131, 2, 146, 31.8, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (132, 2, 149, 31.7, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (133, 2, 152, 31.6, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (134, 2, 155, 31.5, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (135, 2, 158, 31.4, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (136, 2, 161, 31.3, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (137, 2, 164, 31.2, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (138, 2, 168, 31.1, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (139, 2, 171, 31.0, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (140, 2, 175, 30.9, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (141, 2, 178, 30.8, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (142, 2, 182, 30.7, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (143, 2, 186, 30.6, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (144, 2, 189, 30.5, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (145, 2, 193, 30.4, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (146, 2, 197, 30.3, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (147, 2, 201, 30.2, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (148, 2, 205, 30.1, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (149, 2, 209, 30.0, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (150, 2, 214, 29.9, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (151, 2, 218, 29.8, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (152, 2, 222, 29.7, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (153, 2, 227, 29.6, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (154, 2, 231, 29.5, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (155, 2, 236, 29.4, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (156, 2, 241, 29.3, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (157, 2, 246, 29.2, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (158, 2, 251, 29.1, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (159, 2, 256, 29.0, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (160, 2, 261, 28.9, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (161, 2, 266, 28.8, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (162, 2, 272, 28.7, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (163, 2, 277, 28.6, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (164, 2, 283, 28.5, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (165, 2, 288, 28.4, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (166, 2, 294, 28.3, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (167, 2, 300, 28.2, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (168, 2, 306, 28.1, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (169, 2, 313, 28.0, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (170, 2, 319, 27.9, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (171, 2, 325, 27.8, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (172, 2, 332, 27.7, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (173, 2, 339, 27.6, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (174, 2, 346, 27.5, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (175, 2, 353, 27.4, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (176, 2, 360, 27.3, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (177, 2, 367, 27.2, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (178, 2, 374, 27.1, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (179, 2, 382, 27.0, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (180, 2, 390, 26.9, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (181, 2, 398, 26.8, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (182, 2, 406, 26.7, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (183, 2, 414, 26.6, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (184, 2, 422, 26.5, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (185, 2, 431, 26.4, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (186, 2, 440, 26.3, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (187, 2, 448, 26.2, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (188, 2, 458, 26.1, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (189, 2, 467, 26.0, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (190, 2, 476, 25.9, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (191, 2, 486, 25.8, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (192, 2, 496, 25.7, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (193, 2, 506, 25.6, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (194, 2, 516, 25.5, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (195, 2, 526, 25.4, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (196, 2, 537, 25.3, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (197, 2, 548, 25.2, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (198, 2, 559, 25.1, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (199, 2, 570, 25.0, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (200, 2, 582, 24.9, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (201, 2, 594, 24.8, NULL);
INSERT INTO tb_NHO06tabelas (ID, Tabela, W, IBUTG, IBUTGmax) VALUES (202, 2, 606, 24.7, NULL);

-- tb_NHO06Q2: 8 rows from norms/heat/tb_NHO06Q2.csv
INSERT INTO tb_NHO06Q2 (ID, TIPO, ADICAO) VALUES (1, 'Uniforme de trabalho (calça e camisa de manga comprida)', 0);
INSERT INTO tb_NHO06Q2 (ID, TIPO, ADICAO) VALUES (2, 'Macacão de tecido', 0);
INSERT INTO tb_NHO06Q2 (ID, TIPO, ADICAO) VALUES (3, 'Macacão de polipropileno SMS (Spun-Melt-Spun)', 0.5);
INSERT INTO tb_NHO06Q2 (ID, TIPO, ADICAO) VALUES (4, 'Macacão de poliolefina', 2);
INSERT INTO tb_NHO06Q2 (ID, TIPO, ADICAO) VALUES (5, 'Vestimenta ou macacão forrado (tecido duplo)', 3);
INSERT INTO tb_NHO06Q2 (ID, TIPO, ADICAO) VALUES (6, 'Avental longo de manga comprida impermeável ao vapor', 4);
INSERT INTO tb_NHO06Q2 (ID, TIPO, ADICAO) VALUES (7, 'Macacão impermeável ao vapor', 10);
INSERT INTO tb_NHO06Q2 (ID, TIPO, ADICAO) VALUES (8, 'Macacão impermeável ao vapor sobreposto à roupa de trabalho', 12);

-- tb_tpatividade: 8 rows from norms/heat/tb_tpatividade.csv
INSERT INTO tb_tpatividade (ID, ID_Norma, Norma, TaxaMetab, TaxaMetabW, TpAtividade, DescAtividade, AnoRev, Revisao, Classif) VALUES (1, 1, 'NR15', 100, 116, 'Sentado em repouso', 'Sentado em repouso', '1978', 'P3214/78', 'Repouso');
INSERT INTO tb_tpatividade (ID, ID_Norma, Norma, TaxaMetab, TaxaMetabW, TpAtividade, DescAtividade, AnoRev, Revisao, Classif) VALUES (2, 1, 'NR15', 125, 145, 'Trabalho leve', 'Sentado, movimentos moderados com braços e tronco (ex.: datilografia)', '1978', 'P3214/78', 'Leve');
INSERT INTO tb_tpatividade (ID, ID_Norma, Norma, TaxaMetab, TaxaMetabW, TpAtividade, DescAtividade, AnoRev, Revisao, Classif) VALUES (3, 1, 'NR15', 150, 174, 'Trabalho leve', 'Sentado, movimentos moderados com braços e pernas (ex.: dirigir)', '1978', 'P3214/78', 'Leve');
INSERT INTO tb_tpatividade (ID, ID_Norma, Norma, TaxaMetab, TaxaMetabW, TpAtividade, DescAtividade, AnoRev, Revisao, Classif) VALUES (4, 1, 'NR15', 150, 174, 'Trabalho leve', 'De pé, trabalho leve, em máquina ou bancada, principalmente com os braços', '1978', 'P3214/78', 'Leve');
INSERT INTO tb_tpatividade (ID, ID_Norma, Norma, TaxaMetab, TaxaMetabW, TpAtividade, DescAtividade, AnoRev, Revisao, Classif) VALUES (5, 1, 'NR15', 180, 209, 'Trabalho moderado', 'Sentado, movimentos vigorosos com braços e pernas', '1978', 'P3214/78', 'Moderado');
INSERT INTO tb_tpatividade (ID, ID_Norma, Norma, TaxaMetab, TaxaMetabW, TpAtividade, DescAtividade, AnoRev, Revisao, Classif) VALUES (6, 1, 'NR15', 175, 204, 'Trabalho moderado', 'De pé, trabalho leve em máquina ou bancada, com alguma movimentação', '1978', 'P3214/78', 'Moderado');
INSERT INTO tb_tpatividade (ID, ID_Norma, Norma, TaxaMetab, TaxaMetabW, TpAtividade, DescAtividade, AnoRev, Revisao, Classif) VALUES (7, 1, 'NR15', 220, 256, 'Trabalho moderado', 'De pé, trabalho moderado em máquina ou bancada, com alguma movimentação', '1978', 'P3214/78', 'Moderado');
INSERT INTO tb_tpatividade (ID, ID_Norma, Norma, TaxaMetab, TaxaMetabW, TpAtividade, DescAtividade, AnoRev, Revisao, Classif) VALUES (8, 1, 'NR15', 300, 349, 'Trabalho moderado', 'Em movimento, trabalho moderado de levantar e empurrar', '1978', 'P3214/78', 'Moderado');

