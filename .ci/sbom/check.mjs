// An SBOM checked against CycloneDX 1.6's JSON schema, strictly, by CycloneDX's own library; then
// what CI compares with the package, its build and this system, a line each, its fields separated
// by tabs:
//   hash       ALGORITHM  CONTENT                 of the program, the document's subject
//   component  NAME  VERSION  LICENCES  PURL       of each library component at the top level
//   os         NAME  VERSION                      of each operating-system component
//   depends    REF  DEPENDENCY                    of each dependency
//   compiler   NAME  VERSION  PROPERTIES...       of the formulation's application, the compiler
//   tool       NAME  VERSION                      of each other application of the formulation: a
//                                                 package whose programs shape the bytes
//   input      NAME  VERSION  PURL  HASHES...      of each other component of the formulation: the
//                                                 packages that a system root was made of
//   sees       SCANNER  DISTRO  NAME  VERSION      each Debian package that a scanner would match
//                                                 advisories against, under that Debian release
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
const print = (...fields) => console.log(fields.join('\t'))
const top = bom.components ?? []
const subject = bom.metadata?.component
for (const hash of subject?.hashes ?? []) print('hash', hash.alg, hash.content)
for (const component of top.filter((c) => c.type === 'library')) {
  print('component', component.name, component.version,
    (component.licenses ?? []).map((licence) => licence.expression).join(' AND '), component.purl)
}
const nested = (components) => components.flatMap((c) => [c, ...nested(c.components ?? [])])
for (const os of nested(top).filter((c) => c.type === 'operating-system')) print('os', os.name, os.version)
for (const dependency of bom.dependencies ?? []) {
  for (const on of dependency.dependsOn ?? []) print('depends', dependency.ref, on)
}
for (const formula of bom.formulation ?? []) {
  for (const used of formula.components ?? []) {
    const programs = (used.properties ?? []).find((p) => p.name === 'verstamp:programs')
    if (used.type === 'application' && programs) {
      print('tool', used.name, used.version)
    } else if (used.type === 'application') {
      print('compiler', used.name, used.version, ...(used.properties ?? []).map((p) => `${p.name}=${p.value}`))
    } else {
      print('input', used.name, used.version, used.purl, ...(used.hashes ?? []).map((h) => `${h.alg}=${h.content}`))
    }
  }
}

// Each scanner's reading of a CycloneDX SBOM, as their sources read in December 2026 have it.
// A Debian package is a component whose purl is pkg:deb/...; its distro qualifier is debian-N.
const debian = (c) => c.purl?.startsWith('pkg:deb/') ? new URL(c.purl.replace(/^pkg:/, 'pkg://')) : null
const distro = (c) => debian(c)?.searchParams.get('distro') ?? ''
const sees = (scanner, components, release) => {
  for (const c of components) {
    if (debian(c) !== null && release(c) !== null) print('sees', scanner, release(c), c.name, c.version)
  }
}
// trivy (pkg/sbom/cyclonedx/unmarshal.go, pkg/sbom/io/decode.go): the top-level components, none
// nested, and metadata.component; Debian packages only under an operating-system component among
// them, whose name is the family and version the release, else none ("Unsupported os").
{
  const read = [...top, ...(subject ? [subject] : [])]
  const os = read.filter((c) => c.type === 'operating-system')
  if (os.length === 1) sees('trivy', read, () => `${os[0].name}:${os[0].version}`)
}
// osv-scanner 2 (osv-scalibr's extractor/filesystem/sbom/cdx/cdx.go): the top-level components
// and theirs, never metadata.component; the ecosystem from the purl's distro (debian-12 is
// Debian:12).
sees('osv-scanner', nested(top), (c) => distro(c).replace(/^debian-(.+)$/, 'Debian:$1') || 'Debian')
// grype with syft's reader (syft/format/internal/cyclonedxutil/helpers/decoder.go): every
// component, nested ones and metadata.component too; the distro from a top-level operating-system
// component, else from the purl's distro.
{
  const os = top.find((c) => c.type === 'operating-system')
  const all = nested([...top, ...(subject ? [subject] : [])])
  sees('grype', all, (c) => os ? `${os.name}:${os.version}` : distro(c).replace('-', ':') || '-')
}
// Dependency-Track's Trivy analyser: every component; an operating system only from an
// operating-system component with no purl whose name-version is the purl's distro exactly.
{
  const all = nested([...top, ...(subject ? [subject] : [])])
  const systems = all.filter((c) => c.type === 'operating-system' && !c.purl).map((c) => `${c.name}-${c.version}`)
  sees('dependency-track', all, (c) => systems.includes(distro(c)) ? distro(c) : '-')
}
