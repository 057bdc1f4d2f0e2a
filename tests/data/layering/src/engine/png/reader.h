// Picture files.
#pragma once
