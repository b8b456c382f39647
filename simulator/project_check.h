// Reads a project folder and checks it whole before anything runs: the
// index, every page, dialog and script, every definition file the index
// names, pictures and addresses. Every problem found is reported with the
// file and line it is on; nothing is written anywhere.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "simulator/page_model.h"
#include "simulator/problems.h"

namespace panelsim {

// The pages that could be read (number order), every problem added to
// problems. The project is fit to run only when problems stays empty.
std::vector<std::unique_ptr<SimPage>> LoadProject(const std::string &projectDir, Problems *problems);

}  // namespace panelsim
