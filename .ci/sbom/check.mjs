// An SBOM checked against CycloneDX 1.6's JSON schema, strictly, by CycloneDX's own library; then
// what CI compares with the package and its notices, a line each, its fields separated by tabs:
//   hash       ALGORITHM  CONTENT                of the program, the document's subject
//   component  NAME       VERSION  LICENCE  PURL  of each component it holds
//   node .ci/sbom/check.mjs FILE
import { readFileSync } from 'node:fs'
import * as CDX from '@cyclonedx/cyclonedx-library'

const file = process.argv[2]
const text = readFileSync(file, 'utf8')
const validator = new CDX.Validation.JsonStrictValidator('1.6')
const errors = await validator.validate(text)
if (errors !== null) {
  console.error(`${file} is no valid CycloneDX 1.6 document: ${JSON.stringify(errors, null, 2)}`)
  process.exit(1)
}
const bom = JSON.parse(text)
// The schema takes any specVersion; this document must be the version it was checked against.
if (bom.specVersion !== '1.6') {
  console.error(`${file} is no valid CycloneDX 1.6 document: its specVersion is ${bom.specVersion}`)
  process.exit(1)
}
const subject = bom.metadata.component
for (const hash of subject.hashes) {
  console.log(['hash', hash.alg, hash.content].join('\t'))
}
for (const component of subject.components ?? []) {
  const licences = component.licenses.map((licence) => licence.expression)
  console.log(['component', component.name, component.version, licences.join(' AND '),
    component.purl].join('\t'))
}
