#pragma once
// The stored keys of the reached level and the coins, as the save file names them.
#include <string>

inline const std::string LevelKey = "PersistenceData_System.Int32_LevelSystem_LevelID";
inline const std::string CoinKey = "PersistenceData_System.Int32_AppCurrencyModel_Coin";
