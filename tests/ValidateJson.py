"""Validates JSON files against a JSON Schema (draft 2020-12) with Debian's python3-jsonschema.

usage: ValidateJson.py SCHEMA FILE...  Prints each error as FILE: PATH: MESSAGE; exit 1 on any.
"""
import json
import sys

import jsonschema

schema = json.load(open(sys.argv[1], encoding="utf-8"))
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)
failed = False
for path in sys.argv[2:]:
    for error in validator.iter_errors(json.load(open(path, encoding="utf-8"))):
        print(f"{path}: {list(error.absolute_path)}: {error.message}")
        failed = True
sys.exit(1 if failed else 0)
